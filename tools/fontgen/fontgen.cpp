// Draws the game's bitmap font from its stroke paths (glyphs.h) and writes the things the
// game is built with: the font image, a 256 x 512 run-length encoded 32-bit TGA that is white
// everywhere with the ink coverage in alpha; the same face drawn at 2 and 4 times that size on
// the same layout (512 x 1024 and 1024 x 2048), beside it as NAME@2x.tga and NAME@4x.tga, the
// texture's larger mipmap levels, for letters drawn larger than the image; and a C++ source holding
// the glyph tables that say where each glyph lies in those images, as fractions of the image, so
// the one table fits them all.
//
// Usage: fontgen OUT_TGA OUT_CPP
//
// The output depends on nothing but this program: no clock, no randomness, no locale.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../common/strokes.h"
#include "glyphs.h"

namespace {

constexpr int ImageWidth = 256;
constexpr int ImageHeight = 512;
constexpr int FirstCode = 32;
constexpr int GlyphCount = 95;
constexpr int CellHeight = 47;
constexpr int FirstRowTop = 4;
constexpr int RowPitch = 51;
constexpr double PenRadius = 1.5;
constexpr int Samples = 8;  // per texel side
constexpr int Margin = 2;   // texels around a glyph's box that are drawn to prove them clear
constexpr double Pi = 3.14159265358979323846;
// The sizes the face is drawn at, in image pixels per pixel of the 1x image.
constexpr int Scales[] = {1, 2, 4};

// The image rows: the first character of each and the texel column its first glyph starts at.
struct RowStart {
  char first;
  int column;
};
constexpr RowStart RowStarts[] = {{' ', 4}, {'2', 3}, {'?', 4}, {'M', 4},
                                  {'Z', 4}, {'k', 4}, {'{', 4}};

// Entries the game's drawing was laid out against; they must come out exactly like this.
struct FixedEntry {
  char code;
  const char* metrics;
  const char* uvs;
};
constexpr FixedEntry FixedEntries[] = {
    {' ', "0, 0, 8", "0.0156863f, 0.0156863f, 0.00782779f"},
    {'!', "1, 6, 1", "0.027451f, 0.0588235f, 0.00782779f"},
    {'/', "-1, 12, -1", "0.823529f, 0.878431f, 0.00782779f"},
    {'0', "1, 13, 1", "0.886275f, 0.945098f, 0.00782779f"},
    {'2', "1, 13, 1", "0.0117647f, 0.0705882f, 0.107632f"},
    {'A', "0, 14, 1", "0.156863f, 0.219608f, 0.207436f"},
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "fontgen: %s\n", message.c_str());
  std::exit(1);
}

std::string glyphName(int code) { return std::string("'") + static_cast<char>(code) + "'"; }

using raster::Point;
using raster::Segment;

// Reads the numbers of a path; written here rather than with strtod so the locale has no say.
class PathReader {
 public:
  PathReader(const char* path, int code) : at_(path), code_(code) {}

  // The next command letter, or 0 at the end of the path.
  char command() {
    skipSpaces();
    if (*at_ == '\0') return 0;
    return *at_++;
  }

  double number() {
    skipSpaces();
    bool negative = *at_ == '-';
    if (negative) ++at_;
    double value = 0;
    bool digits = false;
    for (; *at_ >= '0' && *at_ <= '9'; ++at_, digits = true) value = value * 10 + (*at_ - '0');
    if (*at_ == '.') {
      double scale = 1;
      for (++at_; *at_ >= '0' && *at_ <= '9'; ++at_, digits = true) {
        scale /= 10;
        value += (*at_ - '0') * scale;
      }
    }
    if (!digits) fail("glyph " + glyphName(code_) + ": a number is missing in its path");
    return negative ? -value : value;
  }

 private:
  void skipSpaces() {
    while (*at_ == ' ') ++at_;
  }

  const char* at_;
  int code_;
};

// The glyph's path as straight pieces in texels from the top left of its box. Arcs become
// chords of at most 3 degrees.
std::vector<Segment> strokeSegments(const GlyphDesign& glyph) {
  double span = glyph.width - 2 * PenRadius;
  auto place = [&](double x, double y) { return Point{PenRadius + x * span, y}; };
  std::vector<Segment> segments;
  PathReader reader(glyph.path, glyph.code);
  Point pen{0, 0};
  bool down = false;
  for (char c = reader.command(); c != 0; c = reader.command()) {
    if (c == 'M' || c == 'L' || c == 'D') {
      double x = reader.number();
      Point p = place(x, reader.number());
      if (c == 'L') {
        if (!down) fail("glyph " + glyphName(glyph.code) + ": a line starts nowhere");
        segments.push_back({pen, p});
      } else if (c == 'D') {
        segments.push_back({p, p});
      }
      pen = p;
      down = true;
    } else if (c == 'A') {
      double v[6];
      for (double& n : v) n = reader.number();
      int steps = static_cast<int>(std::ceil(std::fabs(v[5] - v[4]) / 3.0));
      if (steps < 1) steps = 1;
      for (int i = 0; i <= steps; ++i) {
        double angle = (v[4] + (v[5] - v[4]) * i / steps) * Pi / 180.0;
        Point p = place(v[0] + v[2] * std::cos(angle), v[1] - v[3] * std::sin(angle));
        if (i > 0) segments.push_back({pen, p});
        pen = p;
      }
      down = true;
    } else {
      fail("glyph " + glyphName(glyph.code) + ": unknown path command '" + c + "'");
    }
  }
  return segments;
}

// Where the texel (x, y) of a row-by-row image w texels wide is, reckoned in size_t throughout.
size_t texelIndex(int x, int y, int w) {
  return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
}

// Ink coverage 0..255 of each texel of a glyph's box grown by the margin on every side, row by
// row, counted over samples x samples points in each texel. At a scale of k a texel is 1/k of
// a 1x texel: the strokes stay where they are and are sampled k times as finely each way.
std::vector<int> drawGlyph(const GlyphDesign& glyph, int scale) {
  std::vector<Segment> segments = strokeSegments(glyph);
  int w = (glyph.width + 2 * Margin) * scale;
  int h = (CellHeight + 2 * Margin) * scale;
  const double texel = 1.0 / scale;
  std::vector<int> coverage(static_cast<size_t>(w * h), 0);
  std::vector<const Segment*> near;
  for (int ty = 0; ty < h; ++ty) {
    for (int tx = 0; tx < w; ++tx) {
      // In 1x texels; exact at 1x, where this is the texel's own corner.
      double x0 = (tx - Margin * scale) / static_cast<double>(scale);
      double y0 = (ty - Margin * scale) / static_cast<double>(scale);
      near.clear();
      for (const Segment& s : segments) {
        if (raster::reachOf(s, PenRadius + 0.01).meets(x0, y0, x0 + texel, y0 + texel)) {
          near.push_back(&s);
        }
      }
      if (near.empty()) continue;
      int hits = 0;
      for (int sy = 0; sy < Samples; ++sy) {
        for (int sx = 0; sx < Samples; ++sx) {
          double x = x0 + (sx + 0.5) / Samples * texel;
          double y = y0 + (sy + 0.5) / Samples * texel;
          for (const Segment* s : near) {
            if (raster::distanceSquared(*s, {x, y}) <= PenRadius * PenRadius) {
              ++hits;
              break;
            }
          }
        }
      }
      coverage[texelIndex(tx, ty, w)] = (hits * 255 + Samples * Samples / 2) / (Samples * Samples);
    }
  }
  return coverage;
}

struct Placement {
  int column;
  int rowTop;
};

// Where each glyph goes: rows from the row table, and within a row each glyph's span (its width
// and a clear column either side) followed by 2 columns of gap; the space takes 3 columns.
std::vector<Placement> layOut() {
  std::vector<Placement> places(GlyphCount);
  int row = -1;
  int column = 0;
  constexpr int RowCount = static_cast<int>(sizeof RowStarts / sizeof RowStarts[0]);
  if (RowStarts[0].first != FirstCode) fail("the first image row must start with the space");
  for (int i = 0; i < GlyphCount; ++i) {
    const GlyphDesign& glyph = GlyphDesigns[i];
    if (glyph.code != FirstCode + i) fail("glyph " + glyphName(FirstCode + i) + " is out of order");
    if (row + 1 < RowCount && RowStarts[row + 1].first == glyph.code) {
      ++row;
      column = RowStarts[row].column;
    }
    places[static_cast<size_t>(i)] = {column, FirstRowTop + RowPitch * row};
    if (column + glyph.width + 2 > ImageWidth - 1) {
      fail("glyph " + glyphName(glyph.code) + " runs past column 255 in image row " +
           std::to_string(row));
    }
    column += glyph.code == ' ' ? 3 : glyph.width + 4;
  }
  if (row != RowCount - 1) fail("an image row starts after the last glyph");
  if (FirstRowTop + RowPitch * row + CellHeight > ImageHeight) fail("the rows overflow the image");
  return places;
}

// "%.6g", always with a decimal point so the literal stays a float.
std::string floatLiteral(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  std::string literal = text;
  if (literal.find_first_of(".e") == std::string::npos) literal += ".0";
  return literal + "f";
}

std::string metricsEntry(const GlyphDesign& glyph) {
  return std::to_string(glyph.bearing) + ", " + std::to_string(glyph.width) + ", " +
         std::to_string(glyph.trailing);
}

std::string uvEntry(const GlyphDesign& glyph, const Placement& place) {
  int right = glyph.code == ' ' ? place.column : place.column + glyph.width + 2;
  return floatLiteral(place.column / 255.0) + ", " + floatLiteral(right / 255.0) + ", " +
         floatLiteral(place.rowTop / 511.0);
}

std::string charComment(int code) {
  if (code == '\\' || code == '\'') return std::string("// '\\") + static_cast<char>(code) + "'";
  return "// " + glyphName(code);
}

void checkLayout(const std::vector<Placement>& places) {
  for (const FixedEntry& e : FixedEntries) {
    size_t i = static_cast<size_t>(e.code - FirstCode);
    std::string metrics = metricsEntry(GlyphDesigns[i]);
    std::string uvs = uvEntry(GlyphDesigns[i], places[i]);
    if (metrics != e.metrics || uvs != e.uvs) {
      fail("glyph " + glyphName(e.code) + " came out as {" + metrics + "} {" + uvs +
           "}, but the game needs {" + e.metrics + "} {" + e.uvs + "}");
    }
  }
  const GlyphDesign& b = GlyphDesigns['B' - FirstCode];
  if (b.bearing != 1 || b.width != 14) fail("'B' must have bearing 1 and width 14");
  int punctuation = 0;
  for (int code = '"'; code <= '.'; ++code) punctuation += GlyphDesigns[code - FirstCode].width;
  if (punctuation != 141) fail("the widths of '\"' to '.' must add up to 141");
  for (int code = '0'; code <= '9'; ++code) {
    const GlyphDesign& d = GlyphDesigns[code - FirstCode];
    if (d.bearing + d.width + d.trailing != 15)
      fail("digit " + glyphName(code) + " must advance 15");
  }
}

void writeFile(const char* name, const std::string& bytes) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) fail(std::string("cannot write ") + name);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !ok) fail(std::string("cannot write ") + name);
}

// A white pixel of the given ink, as the TGA stores it: blue, green, red, alpha.
void appendPixel(std::string& bytes, uint8_t alpha) {
  bytes.append(3, static_cast<char>(0xff));
  bytes.push_back(static_cast<char>(alpha));
}

// One row of pixels in run-length packets of up to 128 pixels each, none crossing into the
// next row: a run of two or more equal pixels is one packet holding the pixel once, anything
// else a packet of raw pixels. The image is mostly empty, so this keeps the file small.
void appendRow(std::string& bytes, const uint8_t* row, int width) {
  constexpr int Longest = 128;
  for (int at = 0; at < width;) {
    int run = 1;
    while (at + run < width && run < Longest && row[at + run] == row[at]) ++run;
    if (run >= 2) {
      bytes.push_back(static_cast<char>(0x80 | (run - 1)));
      appendPixel(bytes, row[at]);
      at += run;
      continue;
    }
    int raw = 1;
    while (at + raw < width && raw < Longest &&
           !(at + raw + 1 < width && row[at + raw] == row[at + raw + 1])) {
      ++raw;
    }
    bytes.push_back(static_cast<char>(raw - 1));
    for (int i = 0; i < raw; ++i) appendPixel(bytes, row[at + i]);
    at += raw;
  }
}

std::string tgaImage(const std::vector<uint8_t>& alpha, int width, int height) {
  std::string bytes(18, '\0');
  bytes[2] = 10;  // run-length encoded true colour
  bytes[12] = static_cast<char>(width & 0xff);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height & 0xff);
  bytes[15] = static_cast<char>(height >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;  // 8 alpha bits, first row at the top
  for (int y = 0; y < height; ++y) appendRow(bytes, &alpha[texelIndex(0, y, width)], width);
  return bytes;
}

// The whole image at a scale: every glyph at its place in the layout, its pixel positions and
// size multiplied by the scale.
std::vector<uint8_t> drawImage(const std::vector<Placement>& places, int scale) {
  std::vector<uint8_t> alpha(static_cast<size_t>(ImageWidth * scale * ImageHeight * scale), 0);
  for (int i = 0; i < GlyphCount; ++i) {
    const GlyphDesign& glyph = GlyphDesigns[i];
    if (glyph.width == 0) {
      if (glyph.path[0] != '\0') fail("glyph " + glyphName(glyph.code) + " has ink but no width");
      continue;
    }
    std::vector<int> coverage = drawGlyph(glyph, scale);
    int w = (glyph.width + 2 * Margin) * scale;
    bool leftInk = false;
    bool rightInk = false;
    for (int ty = 0; ty < (CellHeight + 2 * Margin) * scale; ++ty) {
      for (int tx = 0; tx < w; ++tx) {
        int c = coverage[texelIndex(tx, ty, w)];
        if (c == 0) continue;
        int x = tx - Margin * scale;
        int y = ty - Margin * scale;
        if (x < 0 || x >= glyph.width * scale || y < 0 || y >= CellHeight * scale) {
          fail("glyph " + glyphName(glyph.code) + " has ink outside its box at " +
               std::to_string(scale) + "x");
        }
        leftInk = leftInk || x < scale;
        rightInk = rightInk || x >= (glyph.width - 1) * scale;
        const Placement& place = places[static_cast<size_t>(i)];
        size_t at = texelIndex((place.column + 1) * scale + x, place.rowTop * scale + y,
                               ImageWidth * scale);
        alpha[at] = static_cast<uint8_t>(c);
      }
    }
    if (!leftInk || !rightInk) {
      fail("glyph " + glyphName(glyph.code) + "'s ink does not reach both sides of its width");
    }
  }
  return alpha;
}

// The image's file at a scale: the name itself at 1x, NAME@2x.tga beside NAME.tga otherwise.
std::string scaledName(const std::string& name, int scale) {
  if (scale == 1) return name;
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const size_t at = extension ? dot : name.size();
  return name.substr(0, at) + "@" + std::to_string(scale) + "x" + name.substr(at);
}

std::string glyphTables(const std::vector<Placement>& places) {
  std::string text = "// Generated by tools/fontgen from its glyph strokes; do not edit.\n";
  text += "#include \"text/BitmapFont.h\"\n\nconst GlyphMetrics gameGlyphMetrics[95] = {\n";
  for (int i = 0; i < GlyphCount; ++i) {
    text += "    {" + metricsEntry(GlyphDesigns[i]) + "},  " + charComment(FirstCode + i) + "\n";
  }
  text += "};\n\nconst GlyphUv gameGlyphUvs[95] = {\n";
  for (int i = 0; i < GlyphCount; ++i) {
    text += "    {" + uvEntry(GlyphDesigns[i], places[static_cast<size_t>(i)]) + "},  " +
            charComment(FirstCode + i) + "\n";
  }
  return text + "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fontgen OUT_TGA OUT_CPP\n");
    return 2;
  }
  std::vector<Placement> places = layOut();
  checkLayout(places);

  for (int scale : Scales) {
    writeFile(scaledName(argv[1], scale).c_str(),
              tgaImage(drawImage(places, scale), ImageWidth * scale, ImageHeight * scale));
  }
  writeFile(argv[2], glyphTables(places));
  return 0;
}
