// The platform's images (engine/platform/images.cpp) over the recording GL stand-in: which
// files become which texture levels, and how they are filtered. Real files, decoded by stb; no
// window (the platform is told there is one).
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/platform/backend.h"
#include "support/glRecorder.h"

bool engine::platform::backend::windowAlive() { return true; }

namespace {

namespace fs = std::filesystem;

// An uncompressed 32-bit TGA of one colour (RGBA from the most significant byte down).
void writeTga(const fs::path& path, int width, int height, uint32_t rgba) {
  unsigned char header[18] = {0, 0, 2};
  header[12] = static_cast<unsigned char>(width);
  header[13] = static_cast<unsigned char>(width >> 8);
  header[14] = static_cast<unsigned char>(height);
  header[15] = static_cast<unsigned char>(height >> 8);
  header[16] = 32;
  header[17] = 8 | 0x20;  // 8 bits of alpha, rows top first
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  const unsigned char bgra[4] = {
      static_cast<unsigned char>(rgba >> 8), static_cast<unsigned char>(rgba >> 16),
      static_cast<unsigned char>(rgba >> 24), static_cast<unsigned char>(rgba)};
  for (int i = 0; i < width * height; ++i) out.write(reinterpret_cast<const char*>(bgra), 4);
}

// The value a texture parameter was last given, or -1.
double parameter(GLenum name, const char* call = "glTexParameteri") {
  double value = -1;
  for (const glrec::Call& set : glrec::named(call)) {
    if (set.args[1] == name) value = set.args[2];
  }
  return value;
}

struct Level {
  int width, height;
  uint32_t colour;
};

class Images : public testing::Test {
 protected:
  void SetUp() override {
    std::string made = testing::TempDir() + "images-XXXXXX";
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    folder_ = made;
    engine::platform::backend::releaseImages(false);
    glrec::clear();
  }
  void TearDown() override {
    engine::platform::backend::releaseImages(false);
    fs::remove_all(folder_);
  }
  std::string path(const char* file) const { return (folder_ / file).string(); }

  fs::path folder_;
};

// The drawings at 4, 2 and 1 times the image's size are the texture's levels 0, 1 and 2,
// filtered from the level nearest the size drawn, and never from a level smaller than the
// image's. A drawing that will not do is left out with a log line, and so is each one larger
// than it, since levels cannot skip a size; at one level left, the texture is filtered as a
// lone picture.
TEST_F(Images, TheDrawingsOfAnImageAreOneTexturesLevelsLargestFirst) {
  constexpr uint32_t Four = 0x400000ff, Two = 0x200000ff, One = 0x100000ff;
  const struct {
    const char* name;
    std::vector<Level> files;  // f@4x.tga, f@2x.tga, f.tga; a width of 0 writes a damaged file
    std::vector<Level> levels;
    const char* logged;  // the file the one log line names, if any
  } cases[] = {
      {"all three",
       {{16, 32, Four}, {8, 16, Two}, {4, 8, One}},
       {{16, 32, Four}, {8, 16, Two}, {4, 8, One}},
       nullptr},
      {"the largest damaged",
       {{0, 0, 0}, {8, 16, Two}, {4, 8, One}},
       {{8, 16, Two}, {4, 8, One}},
       "f@4x.tga"},
      {"the middle one not twice the image",
       {{16, 32, Four}, {8, 14, Two}, {4, 8, One}},
       {{4, 8, One}},
       "f@2x.tga: 8x14 is not twice 4x8"},
      {"the largest not twice the middle",
       {{16, 16, Four}, {8, 16, Two}, {4, 8, One}},
       {{8, 16, Two}, {4, 8, One}},
       "f@4x.tga: 16x16 is not twice 8x16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::platform::backend::releaseImages(false);
    glrec::clear();
    const char* files[] = {"f@4x.tga", "f@2x.tga", "f.tga"};
    for (size_t k = 0; k < 3; ++k) {
      const Level& file = c.files[k];
      if (file.width == 0) {
        std::ofstream(folder_ / files[k]) << "not a picture";
      } else {
        writeTga(folder_ / files[k], file.width, file.height, file.colour);
      }
    }
    testing::internal::CaptureStderr();
    ASSERT_EQ(engine::platform::loadImage("f", {path(files[0]), path(files[1]), path(files[2])}),
              0);
    const std::string log = testing::internal::GetCapturedStderr();
    if (c.logged == nullptr) {
      EXPECT_EQ(log, "");
    } else {
      EXPECT_EQ(log.find("image: cannot load " + path(c.logged)), 0u) << log;
      EXPECT_EQ(log.find('\n'), log.size() - 1) << "one line: " << log;
    }
    const std::vector<glrec::Call> uploads = glrec::named("glTexImage2D");
    ASSERT_EQ(uploads.size(), c.levels.size());
    for (size_t k = 0; k < uploads.size(); ++k) {
      const std::vector<double> expected = {static_cast<double>(k),
                                            static_cast<double>(c.levels[k].width),
                                            static_cast<double>(c.levels[k].height),
                                            GL_RGBA,
                                            0,
                                            GL_RGBA,
                                            GL_UNSIGNED_BYTE,
                                            static_cast<double>(c.levels[k].colour)};
      EXPECT_EQ(uploads[k].args, expected) << "level " << k;
    }
    const bool mipmapped = c.levels.size() > 1;
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MAX_LEVEL),
              mipmapped ? static_cast<double>(c.levels.size()) - 1.0 : -1.0);
    // Nearer the larger drawing, a little: the game's letters then lie clear of halfway.
    EXPECT_DOUBLE_EQ(parameter(GL_TEXTURE_LOD_BIAS, "glTexParameterf"),
                     mipmapped ? static_cast<double>(-0.15f) : -1.0);
    // The settings and the levels go to the new texture, and the binding is put back.
    const std::vector<glrec::Call> binds = glrec::named("glBindTexture");
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_NE(binds[0].args[1], 0);
    EXPECT_EQ(binds[1].args[1], 0);
    glrec::clear();
    EXPECT_EQ(engine::platform::bindTexture("f"), 0);
    ASSERT_EQ(glrec::count("glBindTexture"), 1u);
    EXPECT_EQ(glrec::named("glBindTexture")[0].args[1], binds[0].args[1]);
  }
}

// Without the image itself there is no texture, whatever larger drawings there are: the name
// binds a clear texel.
TEST_F(Images, AnImageThatWillNotLoadMakesNoTexture) {
  writeTga(folder_ / "f@2x.tga", 8, 16, 0xffffffff);
  testing::internal::CaptureStderr();
  EXPECT_EQ(engine::platform::loadImage("f", {path("f@2x.tga"), path("f.tga")}), -1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("image: cannot load " + path("f.tga")), 0u) << log;
  EXPECT_EQ(glrec::count("glTexImage2D"), 0u);
  EXPECT_EQ(engine::platform::bindTexture("f"), -1);
  const std::vector<glrec::Call> uploads = glrec::named("glTexImage2D");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].args[1], 1);
  EXPECT_EQ(uploads[0].args[7], 0) << "one clear texel";
}

}  // namespace
