// The icon packer as the Windows build runs it: the icon generator's drawings in, one icon file
// out whose directory names each picture's size, depth, length and place, and whose pictures are
// the PNG files themselves; and what no icon file can hold is refused with one line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t little(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  }
  return value;
}

class IconPack : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vorlane-icopack-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs a tool with its arguments; its exit status, its standard error in `errors`.
  int run(const std::string& tool, const std::vector<std::string>& args, std::string& errors) {
    std::string command = tool;
    for (const std::string& arg : args) command += " '" + arg + "'";
    const std::string said = (folder_ / "errors.txt").string();
    const int status = std::system((command + " 2> '" + said + "'").c_str());
    errors = readAll(said);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string drawing(int side) {
    std::string errors;
    EXPECT_EQ(run(ICONGEN, {folder_.string(), std::to_string(side)}, errors), 0) << errors;
    return (folder_ / ("vorlane-" + std::to_string(side) + ".png")).string();
  }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

 private:
  fs::path folder_;
};

TEST_F(IconPack, PacksEachDrawingWholeBehindADirectoryOfThem) {
  const std::vector<int> sides = {16, 48, 256};
  std::vector<std::string> args = {path("icon.ico")};
  for (int side : sides) args.push_back(drawing(side));
  std::string errors;
  ASSERT_EQ(run(ICOPACK, args, errors), 0) << errors;
  const std::string icon = readAll(path("icon.ico"));
  ASSERT_GE(icon.size(), 6u);
  EXPECT_EQ(little(icon, 0, 2), 0u);  // reserved
  EXPECT_EQ(little(icon, 2, 2), 1u);  // an icon, not a cursor
  ASSERT_EQ(little(icon, 4, 2), sides.size());
  size_t next = 6 + 16 * sides.size();
  for (size_t i = 0; i < sides.size(); ++i) {
    SCOPED_TRACE(sides[i]);
    const size_t entry = 6 + 16 * i;
    const unsigned written = sides[i] == 256 ? 0u : static_cast<unsigned>(sides[i]);
    EXPECT_EQ(little(icon, entry, 1), written);      // width, 0 for 256
    EXPECT_EQ(little(icon, entry + 1, 1), written);  // height
    EXPECT_EQ(little(icon, entry + 4, 2), 1u);       // planes
    EXPECT_EQ(little(icon, entry + 6, 2), 32u);      // bits per pixel: the drawings are RGBA
    const std::string png = readAll(args[i + 1]);
    EXPECT_EQ(little(icon, entry + 8, 4), png.size());
    EXPECT_EQ(little(icon, entry + 12, 4), next) << "not where the picture before it ends";
    EXPECT_EQ(icon.substr(next, png.size()), png) << "not the drawing's own bytes";
    next += png.size();
  }
  EXPECT_EQ(icon.size(), next) << "bytes after the last picture";
}

TEST_F(IconPack, RefusesWhatNoIconFileHolds) {
  const std::string small = drawing(16);
  const std::string large = drawing(512);
  { std::ofstream(path("text.png")) << "not a picture at all"; }
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{path("out.ico")}, "usage: icopack OUT.ico IN.png..."},
      {{path("out.ico"), path("text.png")}, "is not a PNG"},
      {{path("out.ico"), large}, "is 512 x 512: an icon's picture is square, 1 to 256 pixels"},
      {{path("out.ico"), small, small}, "another picture has that size already"},
      {{path("out.ico"), path("missing.png")}, "cannot read"},
      {{path("no folder/out.ico"), small}, "cannot write"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.says);
    std::string errors;
    EXPECT_EQ(run(ICOPACK, each.args, errors), 1);
    EXPECT_NE(errors.find(each.says), std::string::npos) << errors;
    EXPECT_EQ(errors.rfind("icopack: ", 0), 0u) << errors;
  }
}

}  // namespace
