/*
 * Walks the recorded GL calls once and rebuilds the strings from them. glBegin opens a string, a
 * glTexCoord2f is remembered for the vertex after it, and the vertex count modulo four tells the
 * quad's corner. The first corner gives the character and any line break, the second the line
 * height, the third the right edge.
 */
#include "support/drawnText.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "support/glRecorder.h"

namespace {

char glyphAt(const BitmapFont& font, float u, float v) {
  for (int i = 0; i < font.glyphCount; ++i) {
    if (std::fabs(font.uvs[i].uLeft - u) < 1e-6f && std::fabs(font.uvs[i].vTop - v) < 1e-6f) {
      return static_cast<char>(font.firstChar + i);
    }
  }
  return '?';
}

}  // namespace

std::vector<DrawnText> drawnTexts(const BitmapFont& font) {
  std::vector<DrawnText> texts;
  // Points into texts, whose elements may move as it grows, so it is set again right after each
  // emplace_back.
  DrawnText* current = nullptr;
  int corner = 0;
  float u = 0, v = 0, lineTop = 0, lineHeight = 0;
  for (const glrec::Call& call : glrec::calls()) {
    if (call.name == "glBegin" && call.args[0] == GL_QUADS) {
      texts.emplace_back();
      current = &texts.back();
      corner = 0;
    } else if (call.name == "glEnd") {
      current = nullptr;
    } else if (current && call.name == "glTexCoord2f") {
      u = static_cast<float>(call.args[0]);
      v = static_cast<float>(call.args[1]);
    } else if (current && call.name == "glVertex2f") {
      current->text = "\x01rect";  // a HUD rectangle, not text
    } else if (current && call.name == "glVertex3f") {
      float x = static_cast<float>(call.args[0]);
      float y = static_cast<float>(call.args[1]);
      if (corner % 4 == 0) {
        if (corner == 0) {
          current->x = x;
          current->top = lineTop = y;
        } else if (y > lineTop && lineHeight > 0) {
          // With lineTop 100, lineHeight 20 and y 140 this gives two breaks; a smaller step down
          // still counts as one.
          int breaks = static_cast<int>(std::lround((y - lineTop) / lineHeight));
          current->text.append(static_cast<size_t>(std::max(breaks, 1)), '\n');
          lineTop = y;
        }
        current->text += glyphAt(font, u, v);
      } else if (corner % 4 == 1) {
        lineHeight = y - lineTop;
        current->bottom = std::max(current->bottom, y);
      } else if (corner % 4 == 2) {
        current->right = std::max(current->right, x);
      }
      ++corner;
    }
  }
  texts.erase(std::remove_if(texts.begin(), texts.end(),
                             [](const DrawnText& t) { return t.text == "\x01rect"; }),
              texts.end());
  return texts;
}
