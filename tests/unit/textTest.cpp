// Text drawing and number formatting, checked through the GL calls they make.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "support/GameFixture.h"
#include "text/drawText.h"

namespace {

// A font of four glyphs from code 64: "@", "A", "B" and a space-like empty glyph "C".
const GlyphMetrics TestMetrics[] = {{1, 17, 1}, {0, 14, 1}, {1, 14, 1}, {0, 0, 8}};
// Each entry is left, right, top. The empty glyph has equal left and right edges, matching its
// width of 0.
const GlyphUv TestUvs[] = {{0.0156863f, 0.0901961f, 0.207436f},
                           {0.156863f, 0.219608f, 0.207436f},
                           {0.227451f, 0.290196f, 0.207436f},
                           {0.3f, 0.3f, 0.207436f}};
// Codes 64 to 67 have glyphs. With a cell of 47 texels, size 47 draws at scale 1 and size 94 at
// scale 2, which keeps the expected positions whole numbers.
const BitmapFont TestFont = {64, 4, 47, "testfont", "unused.tga", 512, TestMetrics, TestUvs};

struct Vertex {
  float u, v, x, y;
};

// The quads' corners, texture coordinate then position, as drawn.
std::vector<Vertex> drawnVertices() {
  // Replays the record as GL would: a texture coordinate stays current until the next one, and
  // each vertex takes the one in force. The recorder holds doubles, and casting them back gives
  // exactly the floats that were passed.
  std::vector<Vertex> vertices;
  float u = 0, v = 0;
  for (const glrec::Call& call : glrec::calls()) {
    if (call.name == "glTexCoord2f") {
      u = static_cast<float>(call.args[0]);
      v = static_cast<float>(call.args[1]);
    } else if (call.name == "glVertex3f") {
      EXPECT_EQ(call.args[2], 0.0);
      vertices.push_back(
          {u, v, static_cast<float>(call.args[0]), static_cast<float>(call.args[1])});
    }
  }
  return vertices;
}

using Text = GameFixture;

TEST_F(Text, DrawsAGlyphPerQuadAndMovesThePenByItsAdvance) {
  drawText(TestFont, "AB", 47.0f, 0.0f, 0.0f, 0xFFFFFFFF, 0.0f);
  std::vector<Vertex> v = drawnVertices();
  // Stops the test here on a wrong count, since the loop below indexes all eight.
  ASSERT_EQ(v.size(), 8u);
  const float vBottom = 0.207436f + 46.0f / 512.0f;
  // At scale 1, "A" starts at 0 and ends at 14; its right edge is drawn one texel short, at 13,
  // and its trailing texel puts the pen at 15. The bearing of "B" then starts it at 16, and its
  // width of 14 puts the drawn edge at 29.
  const Vertex expected[8] = {
      {0.156863f, 0.207436f, 0, 0},  {0.156863f, vBottom, 0, 46},    // "A" down its left edge,
      {0.219608f, vBottom, 13, 46},  {0.219608f, 0.207436f, 13, 0},  // along and up its right
      {0.227451f, 0.207436f, 16, 0}, {0.227451f, vBottom, 16, 46},   // "B" after a pen of 15
      {0.290196f, vBottom, 29, 46},  {0.290196f, 0.207436f, 29, 0},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_FLOAT_EQ(v[i].u, expected[i].u) << "vertex " << i;
    EXPECT_FLOAT_EQ(v[i].v, expected[i].v) << "vertex " << i;
    EXPECT_FLOAT_EQ(v[i].x, expected[i].x) << "vertex " << i;
    EXPECT_FLOAT_EQ(v[i].y, expected[i].y) << "vertex " << i;
  }
}

TEST_F(Text, SetsItsStateBindsTheFontAndLeavesTexturingAndBlendingOff) {
  // Even an empty string sets the state and opens and closes a batch, so the whole sequence shows
  // without any vertices.
  drawText(TestFont, "", 0.1f, 0.5f, 0.5f, 0x11223344, 0.0f);
  EXPECT_EQ(glrec::names(), (std::vector<std::string>{
                                "glPolygonMode", "glEnable", "glTexEnvi", "glEnable", "glBlendFunc",
                                "glColor4ub", "glBegin", "glEnd", "glDisable", "glDisable"}));
  auto calls = glrec::calls();
  EXPECT_EQ(calls[0].args, (std::vector<double>{GL_FRONT, GL_FILL}));
  EXPECT_EQ(calls[1].args[0], GL_TEXTURE_2D);
  EXPECT_EQ(calls[2].args, (std::vector<double>{GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE}));
  EXPECT_EQ(calls[3].args[0], GL_BLEND);
  EXPECT_EQ(calls[4].args, (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
  EXPECT_EQ(calls[5].args, (std::vector<double>{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(calls[6].args[0], GL_QUADS);
  EXPECT_EQ(calls[8].args[0], GL_BLEND);
  EXPECT_EQ(calls[9].args[0], GL_TEXTURE_2D);
  // The font is bound by its texture name, not its path, and the bind is recorded by the fake
  // platform instead of appearing among the GL calls above.
  EXPECT_EQ(fakeplatform::state().texturesBound, std::vector<std::string>{"testfont"});
}

TEST_F(Text, LineBreaksStartAtXAndLaterLinesAreOneScaleStepTaller) {
  // Size 94 gives two units per texel.
  drawText(TestFont, "A\nA\nA\n", 94.0f, 10.0f, 100.0f, 0xFFFFFFFF, 0.0f);
  std::vector<Vertex> v = drawnVertices();
  ASSERT_EQ(v.size(), 12u) << "the final break draws nothing";
  // The first line ends at 100 + 94 - 2 = 192, one scale step short. Each later line starts where
  // the last one ended and is the full 94 tall.
  const float tops[3] = {100, 192, 286};
  const float bottoms[3] = {192, 286, 380};
  for (size_t line = 0; line < std::size(tops); ++line) {
    EXPECT_FLOAT_EQ(v[4 * line].x, 10.0f) << "line " << line;
    EXPECT_FLOAT_EQ(v[4 * line].y, tops[line]) << "line " << line;
    EXPECT_FLOAT_EQ(v[4 * line + 1].y, bottoms[line]) << "line " << line;
  }
}

TEST_F(Text, CharactersWithoutGlyphsDrawNothingAndKeepThePen) {
  // The literal is split because a hex escape takes every hex digit after it, and "A" is one. The
  // codes lie on both sides of the font's range, with "?" just below it.
  drawText(TestFont,
           "\x01?\x7f\xff"
           "A"
           "\x80",
           47.0f, 0.0f, 0.0f, 0xFFFFFFFF, 0.0f);
  std::vector<Vertex> v = drawnVertices();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_FLOAT_EQ(v[0].x, 0.0f);
}

TEST_F(Text, AnEmptyGlyphIsAMirroredSlimQuadAndSpacingScalesLikeTheMetrics) {
  drawText(TestFont, "CA", 94.0f, 0.0f, 0.0f, 0xFFFFFFFF, 1.5f);
  std::vector<Vertex> v = drawnVertices();
  ASSERT_EQ(v.size(), 8u);
  EXPECT_FLOAT_EQ(v[0].x, 0.0f);
  // With no width the glyph ends where it starts, at 0, and the right edge is still pulled back by
  // one texel, which is 2 units here.
  EXPECT_FLOAT_EQ(v[2].x, -2.0f) << "one scale step wide, ending at the pen";
  EXPECT_FLOAT_EQ(v[4].x, (8 + 1.5f) * 2.0f) << "the pen moved by trailing plus spacing";
}

struct NumberCase {
  // Counts the terminator, so the expected text is one character shorter than this.
  int length;
  uint32_t value;
  bool zeroPad;
  const char* expected;
};

TEST(FormatNumber, RightAlignsPadsAndDropsWhatDoesNotFit) {
  // The cases cover a zero with both paddings, values too long for their field, a dropped digit
  // that leaves "00", a field with room for the terminator alone, and the largest 32-bit value in
  // an exact fit.
  const NumberCase cases[] = {
      {7, 1234, true, "001234"}, {7, 1234, false, "  1234"},
      {4, 0, false, "  0"},      {4, 0, true, "000"},
      {4, 12345, false, "345"},  {7, 1234500, true, "234500"},
      {3, 100, false, "00"},     {3, 7, false, " 7"},
      {1, 5, true, ""},          {11, 4294967295u, false, "4294967295"},
  };
  for (const NumberCase& c : cases) {
    char buffer[16];
    // Filled afresh for each case, so the byte just after the field still holds its "x" unless the
    // function wrote too far. The longest field is 11, which keeps that byte inside the buffer.
    std::memset(buffer, 'x', sizeof buffer);
    formatNumber(buffer, c.length, c.value, c.zeroPad);
    EXPECT_STREQ(buffer, c.expected) << c.length << " " << c.value;
    EXPECT_EQ(buffer[c.length], 'x') << "wrote past the buffer";
  }
}

}  // namespace
