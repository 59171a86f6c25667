// The font generator as the build runs it: it writes the same bytes every time, a TGA the game
// can load, the same face at 2x and 4x on the same layout, and glyph tables that describe
// exactly where the ink of each glyph lies. The images are read as the game reads them, by stb.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int glyphCount = 95;
constexpr int imageWidth = 256;
constexpr int imageHeight = 512;
constexpr int cellHeight = 47;
constexpr size_t headerSize = 18;

// The sizes drawn beside the 1x image, in its pixels per pixel.
constexpr int largerScales[] = {2, 4};

// An image file's bytes and its pixels as stb decodes them: RGBA, rows from the top.
struct Image {
  std::string file;
  std::vector<uint8_t> rgba;
  int width = 0;
  int height = 0;
};

struct Output {
  Image image;
  std::string tables;
  Image larger[2];  // the images of largerScales, in that order
};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Image readImage(const std::string& path) {
  Image image{readAll(path), {}, 0, 0};
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(image.file.data()),
                                          static_cast<int>(image.file.size()), &image.width,
                                          &image.height, &channels, 4);
  if (pixels == nullptr) {
    ADD_FAILURE() << path << ": " << stbi_failure_reason();
    return image;
  }
  image.rgba.assign(pixels, pixels + static_cast<size_t>(image.width * image.height) * 4);
  stbi_image_free(pixels);
  return image;
}

// Runs the generator into a directory of its own and reads back what it wrote.
Output generate() {
  std::string pattern = testing::TempDir() + "fontgen-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a directory from " << pattern;
    return {};
  }
  std::string image = pattern + "/victor28pt.tga";
  std::string tables = pattern + "/glyphTables.cpp";
  std::string command = std::string("'") + FONTGEN + "' '" + image + "' '" + tables + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  Output output{readImage(image), readAll(tables), {}};
  for (size_t i = 0; i < 2; ++i) {
    output.larger[i] =
        readImage(pattern + "/victor28pt@" + std::to_string(largerScales[i]) + "x.tga");
  }
  std::filesystem::remove_all(pattern);
  return output;
}

// The entries of one table as written, one to a line: the text inside each line's braces.
std::vector<std::string> entries(const std::string& tables, const std::string& table) {
  std::vector<std::string> found;
  size_t at = tables.find(table + "[95] = {\n");
  if (at == std::string::npos) return found;
  for (at = tables.find('\n', at) + 1; at < tables.size() && tables.compare(at, 2, "};") != 0;) {
    size_t end = tables.find('\n', at);
    size_t open = tables.find('{', at);
    size_t close = tables.find('}', open);
    if (end == std::string::npos || close > end) break;
    found.push_back(tables.substr(open + 1, close - open - 1));
    at = end + 1;
  }
  return found;
}

struct Glyph {
  std::string metricsText;
  std::string uvText;
  int bearing;
  int width;
  int trailing;
  double uLeft;
  double uRight;
  double vTop;
};

class FontGenerator : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    first = generate();
    second = generate();
    std::vector<std::string> metrics = entries(first.tables, "const GlyphMetrics gameGlyphMetrics");
    std::vector<std::string> uvs = entries(first.tables, "const GlyphUv gameGlyphUvs");
    glyphs.clear();
    for (size_t i = 0; i < metrics.size() && i < uvs.size(); ++i) {
      Glyph g{metrics[i], uvs[i], 0, 0, 0, 0, 0, 0};
      int m = std::sscanf(metrics[i].c_str(), "%d, %d, %d", &g.bearing, &g.width, &g.trailing);
      int u = std::sscanf(uvs[i].c_str(), "%lff, %lff, %lff", &g.uLeft, &g.uRight, &g.vTop);
      if (m == 3 && u == 3) glyphs.push_back(g);
    }
  }

  // The image's pixels, row by row from the top.
  static size_t pixel(int x, int y) { return static_cast<size_t>(y * imageWidth + x); }
  static uint8_t alpha(int x, int y) { return first.image.rgba[pixel(x, y) * 4 + 3]; }
  static bool decoded() {
    return first.image.width == imageWidth && first.image.height == imageHeight;
  }
  static int column(const Glyph& g) { return static_cast<int>(std::lround(g.uLeft * 255)); }
  static int rowTop(const Glyph& g) { return static_cast<int>(std::lround(g.vTop * 511)); }

  static Output first;
  static Output second;
  static std::vector<Glyph> glyphs;
};

Output FontGenerator::first;
Output FontGenerator::second;
std::vector<Glyph> FontGenerator::glyphs;

TEST_F(FontGenerator, WritesTheSameBytesEveryRun) {
  ASSERT_FALSE(first.image.file.empty());
  EXPECT_TRUE(first.image.file == second.image.file);
  EXPECT_EQ(first.tables, second.tables);
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_FALSE(first.larger[i].file.empty()) << largerScales[i] << "x";
    EXPECT_TRUE(first.larger[i].file == second.larger[i].file) << largerScales[i] << "x";
  }
}

// Each image is a run-length encoded TGA (the 4x one would take 8 MB uncompressed), stored top
// row first, and white all over: the ink is in alpha alone.
TEST_F(FontGenerator, WritesWhiteTopDownRunLengthTgasWithInkInAlpha) {
  const Image* images[] = {&first.image, &first.larger[0], &first.larger[1]};
  const int scales[] = {1, largerScales[0], largerScales[1]};
  for (size_t i = 0; i < 3; ++i) {
    const Image& image = *images[i];
    const int k = scales[i];
    ASSERT_GE(image.file.size(), headerSize) << k << "x";
    auto at = [&](size_t n) { return static_cast<uint8_t>(image.file[n]); };
    EXPECT_EQ(at(2), 10) << k << "x";  // run-length encoded true colour
    EXPECT_EQ(at(12) | (at(13) << 8), imageWidth * k) << k << "x";
    EXPECT_EQ(at(14) | (at(15) << 8), imageHeight * k) << k << "x";
    EXPECT_EQ(at(16), 32) << k << "x";
    EXPECT_EQ(at(17), 0x28) << k << "x";
    ASSERT_EQ(image.width, imageWidth * k) << k << "x";
    ASSERT_EQ(image.height, imageHeight * k) << k << "x";
    int coloured = 0;
    for (size_t n = 0; n < image.rgba.size(); n += 4) {
      coloured += image.rgba[n] != 255 || image.rgba[n + 1] != 255 || image.rgba[n + 2] != 255;
    }
    EXPECT_EQ(coloured, 0) << k << "x";
  }
}

TEST_F(FontGenerator, TablesGiveEveryGlyphASpanOfItsWidthAndTwo) {
  ASSERT_EQ(glyphs.size(), static_cast<size_t>(glyphCount)) << first.tables;
  EXPECT_NE(first.tables.find("#include \"text/BitmapFont.h\"\n"), std::string::npos);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    double span = i == 0 ? 0 : (g.width + 2) / 255.0;
    EXPECT_NEAR(g.uRight - g.uLeft, span, 1e-6) << "char " << i + 32;
    EXPECT_EQ((rowTop(g) - 4) % 51, 0) << "char " << i + 32;
  }
}

TEST_F(FontGenerator, InkStaysInsideEachGlyphAndReachesBothSidesOfIt) {
  ASSERT_EQ(glyphs.size(), static_cast<size_t>(glyphCount));
  ASSERT_TRUE(decoded());
  std::vector<int> owner(imageWidth * imageHeight, -1);
  for (size_t i = 1; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    int left = column(g) + 1;
    int top = rowTop(g);
    ASSERT_LE(left + g.width, imageWidth) << "char " << i + 32;
    ASSERT_LE(top + cellHeight, imageHeight) << "char " << i + 32;
    int leftInk = 0;
    int rightInk = 0;
    for (int y = top; y < top + cellHeight; ++y) {
      for (int x = left; x < left + g.width; ++x) {
        EXPECT_EQ(owner[pixel(x, y)], -1) << "char " << i + 32 << " overlaps another";
        owner[pixel(x, y)] = static_cast<int>(i);
      }
      leftInk += alpha(left, y);
      rightInk += alpha(left + g.width - 1, y);
    }
    EXPECT_GT(leftInk, 0) << "char " << i + 32;
    EXPECT_GT(rightInk, 0) << "char " << i + 32;
  }
  // Nothing else has ink: not the gaps, not the rows between cells, not the space.
  int stray = 0;
  for (int y = 0; y < imageHeight; ++y) {
    for (int x = 0; x < imageWidth; ++x) stray += alpha(x, y) != 0 && owner[pixel(x, y)] < 0;
  }
  EXPECT_EQ(stray, 0);
}

TEST_F(FontGenerator, KeepsTheEntriesTheGamesDrawingIsLaidOutAgainst) {
  ASSERT_EQ(glyphs.size(), static_cast<size_t>(glyphCount));
  struct Fixed {
    char code;
    const char* metrics;
    const char* uvs;
  };
  const Fixed fixed[] = {
      {' ', "0, 0, 8", "0.0156863f, 0.0156863f, 0.00782779f"},
      {'!', "1, 6, 1", "0.027451f, 0.0588235f, 0.00782779f"},
      {'/', "-1, 12, -1", "0.823529f, 0.878431f, 0.00782779f"},
      {'0', "1, 13, 1", "0.886275f, 0.945098f, 0.00782779f"},
      {'2', "1, 13, 1", "0.0117647f, 0.0705882f, 0.107632f"},
      {'A', "0, 14, 1", "0.156863f, 0.219608f, 0.207436f"},
  };
  for (const Fixed& f : fixed) {
    const Glyph& g = glyphs[static_cast<size_t>(f.code - 32)];
    EXPECT_EQ(g.metricsText, f.metrics) << f.code;
    EXPECT_EQ(g.uvText, f.uvs) << f.code;
  }
  EXPECT_EQ(glyphs['B' - 32].bearing, 1);
  EXPECT_EQ(glyphs['B' - 32].width, 14);
}

// The larger images are the 1x one drawn finer: each texel of the 1x image becomes a block of
// k x k texels at k times its position, so the one set of texture coordinates fits all three.
// Ink lies only in the glyphs' boxes scaled, and each block holds about the ink of its texel
// (finer sampling moves a block's mean by up to 16 of 255).
TEST_F(FontGenerator, LargerImagesAreTheSameLayoutDrawnFiner) {
  ASSERT_EQ(glyphs.size(), static_cast<size_t>(glyphCount));
  ASSERT_TRUE(decoded());
  for (size_t s = 0; s < 2; ++s) {
    const int k = largerScales[s];
    const Image& image = first.larger[s];
    const int width = imageWidth * k;
    ASSERT_EQ(image.width, width) << k << "x";
    ASSERT_EQ(image.height, imageHeight * k) << k << "x";
    auto inkAt = [&](int x, int y) {
      return image
          .rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 +
                3];
    };
    // Which 1x texels lie in a glyph's box, as the 1x test lays them out.
    std::vector<bool> inBox(imageWidth * imageHeight, false);
    for (size_t i = 1; i < glyphs.size(); ++i) {
      for (int y = rowTop(glyphs[i]); y < rowTop(glyphs[i]) + cellHeight; ++y) {
        for (int x = column(glyphs[i]) + 1; x < column(glyphs[i]) + 1 + glyphs[i].width; ++x) {
          inBox[pixel(x, y)] = true;
        }
      }
    }
    int stray = 0;
    int missing = 0;
    int worst = 0;
    for (int y = 0; y < imageHeight; ++y) {
      for (int x = 0; x < imageWidth; ++x) {
        int sum = 0;
        for (int by = 0; by < k; ++by) {
          for (int bx = 0; bx < k; ++bx) sum += inkAt(x * k + bx, y * k + by);
        }
        const int mean = (sum + k * k / 2) / (k * k);
        if (!inBox[pixel(x, y)]) stray += sum != 0;
        if (alpha(x, y) != 0 && sum == 0) ++missing;
        worst = std::max(worst, std::abs(mean - alpha(x, y)));
      }
    }
    EXPECT_EQ(stray, 0) << k << "x: ink outside the glyphs' boxes";
    EXPECT_EQ(missing, 0) << k << "x: texels with ink at 1x and none at " << k << "x";
    EXPECT_LE(worst, 24) << k << "x: a block's ink far from its 1x texel's";
  }
}

}  // namespace
