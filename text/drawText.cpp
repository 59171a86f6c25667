/*
 * Turns a string into quads in one pass, moving a pen along by each glyph's metrics, and
 * separately writes numbers as digits into a caller's buffer that can then be drawn as text.
 * Render state and texture are set before the batch opens, because GL accepts neither change
 * between glBegin and glEnd.
 */
#include "text/drawText.h"

#include "engine/gl.h"
#include "engine/qe.h"

namespace {

void setTextState(uint32_t colour) {
  glPolygonMode(GL_FRONT, GL_FILL);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Each cast keeps the low byte: 0x11223344 >> 16 is 0x1122, which gives green 0x22.
  glColor4ub(static_cast<GLubyte>(colour >> 24), static_cast<GLubyte>(colour >> 16),
             static_cast<GLubyte>(colour >> 8), static_cast<GLubyte>(colour));
}

}  // namespace

int drawText(const BitmapFont& font, const char* text, float size, float x, float y,
             uint32_t colour, float spacing) {
  setTextState(colour);
  qeTexBind(font.textureName);
  float scale = size / static_cast<float>(font.cellHeight);  // camera units per texel
  float vSpan = static_cast<float>(font.cellHeight - 1) / static_cast<float>(font.textureHeight);
  float pen = x;
  float top = y;
  // The first line is one scale step shorter than the lines after it.
  float bottom = y + size - scale;
  glBegin(GL_QUADS);
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    if (*c == '\n') {
      top = bottom;
      bottom = bottom + size;
      pen = x;
      continue;
    }
    int i = static_cast<int>(*c) - font.firstChar;
    // Skipped before the pen is touched, so an unknown character leaves no gap.
    if (i < 0 || i >= font.glyphCount) continue;
    const GlyphMetrics& m = font.metrics[i];
    const GlyphUv& t = font.uvs[i];
    float x0 = pen + static_cast<float>(m.bearing) * scale;
    float e = x0 + static_cast<float>(m.width) * scale;
    float x1 = e - scale;
    // Advances from the glyph's full edge, not from the drawn edge one texel short of it.
    pen = e + (static_cast<float>(m.trailing) + spacing) * scale;
    float vBottom = t.vTop + vSpan;
    // Down the left edge, along the bottom, up the right: a front face when y grows down.
    glTexCoord2f(t.uLeft, t.vTop);
    glVertex3f(x0, top, 0.0f);
    glTexCoord2f(t.uLeft, vBottom);
    glVertex3f(x0, bottom, 0.0f);
    glTexCoord2f(t.uRight, vBottom);
    glVertex3f(x1, bottom, 0.0f);
    glTexCoord2f(t.uRight, t.vTop);
    glVertex3f(x1, top, 0.0f);
  }
  glEnd();
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  return 0;
}

void formatNumber(char* buffer, int length, uint32_t value, bool zeroPad) {
  buffer[length - 1] = '\0';
  for (int p = length - 2; p >= 0; --p) {
    // The second condition makes a value of 0 show its units digit. Zeros inside a number count as
    // digits, because value stays nonzero until the leading digit is written.
    if (value != 0 || p == length - 2) {
      buffer[p] = static_cast<char>('0' + value % 10);
      value /= 10;
    } else {
      buffer[p] = zeroPad ? '0' : ' ';
    }
  }
}
