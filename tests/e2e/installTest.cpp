// The program as `cmake --install` lays it out: installed from this build into a prefix of its
// own, started from another directory, and started again after the whole prefix has moved.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/programRunner.h"

namespace {

namespace fs = std::filesystem;

const std::string BuildFolder = VORLANE_BUILD_DIR;
const std::string Cmake = VORLANE_CMAKE;
const std::string ProgramInPrefix = VORLANE_INSTALLED_PROGRAM;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string made = temporaryPath("install-XXXXXX");
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    root_ = made;
    prefix_ = root_ / "usr";
    std::string command = quoted(Cmake) + " --install " + quoted(BuildFolder) + " --prefix " +
                          quoted(prefix_.string()) + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs the installed program for a few frames with the root as its current directory, so
  // that nothing is found from where it was started.
  void expectItRunsWithItsData(const fs::path& prefix) {
    VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    std::string shot = (root_ / "shot.png").string();
    fs::path started = fs::current_path();
    fs::current_path("/");
    ProgramRun run = runProgram((prefix / ProgramInPrefix).string(),
                                {"--frames", "30", "--screenshot", shot}, display.name());
    fs::current_path(started);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    // Every sound and the font were found.
    EXPECT_EQ(run.errors.find("qeSndNew"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("cannot load"), std::string::npos) << run.errors;
    // And the window's icon, beside them.
    EXPECT_EQ(run.errors.find("icon"), std::string::npos) << run.errors;
    Picture picture = readPicture(shot);
    fs::remove(shot);
    EXPECT_EQ(picture.width, 800);
    EXPECT_EQ(picture.height, 600);
  }

  fs::path root_;
  fs::path prefix_;
};

TEST_F(Installed, RunsFromAnotherDirectoryAndAfterThePrefixMoves) {
  expectItRunsWithItsData(prefix_);
  fs::path moved = root_ / "elsewhere" / "opt";
  fs::create_directories(moved.parent_path());
  fs::rename(prefix_, moved);
  expectItRunsWithItsData(moved);
}

TEST_F(Installed, GivesTheDesktopAnEntryAnIconAndAManualPage) {
  fs::path entry = prefix_ / "share/applications/vorlane.desktop";
  std::string text = readAll(entry);
  EXPECT_NE(text.find("\nExec=vorlane\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=vorlane\n"), std::string::npos) << text;
  std::string validate = "desktop-file-validate " + quoted(entry.string());
  EXPECT_EQ(std::system(validate.c_str()), 0) << validate;

  for (int size : {16, 24, 32, 48, 128, 256}) {
    std::string side = std::to_string(size);
    fs::path icon = prefix_ / ("share/icons/hicolor/" + side + "x" + side + "/apps/vorlane.png");
    Picture picture = readPicture(icon.string());
    ASSERT_EQ(picture.width, size) << icon;
    ASSERT_EQ(picture.height, size) << icon;
    // White strokes on a dark ground: the middle row crosses the ship or the rock.
    int brightest = 0;
    int darkest = 255 * 3;
    for (int x = 0; x < size; ++x) {
      const unsigned char* p = picture.at(x, size / 2);
      brightest = std::max(brightest, p[0] + p[1] + p[2]);
      darkest = std::min(darkest, p[0] + p[1] + p[2]);
    }
    EXPECT_GT(brightest, 600) << icon;
    EXPECT_LT(darkest, 150) << icon;
  }

  fs::path manual = prefix_ / "share/man/man6/vorlane.6.gz";
  for (const char* section : {"NAME", "SYNOPSIS", "OPTIONS", "KEYS", "GAMEPAD", "EXIT STATUS"}) {
    std::string has = "gzip -dc " + quoted(manual.string()) + " | grep -qx '.SH " + section + "'";
    EXPECT_EQ(std::system(has.c_str()), 0) << has;
  }
}

// A software centre lists the game from its metainfo, which must validate without a warning,
// start the desktop entry installed beside it, speak of this very version and name the
// controls the game is played with.
TEST_F(Installed, DescribesItselfToSoftwareCentres) {
  fs::path metainfo =
      prefix_ / "share/metainfo" / (std::string(VORLANE_APPSTREAM_ID) + ".metainfo.xml");
  std::string text = readAll(metainfo);
  ASSERT_FALSE(text.empty()) << metainfo;
  std::string validate =
      "appstreamcli validate --no-net --strict " + quoted(metainfo.string()) + " >&2";
  EXPECT_EQ(std::system(validate.c_str()), 0) << validate;
  EXPECT_NE(text.find("<id>" VORLANE_APPSTREAM_ID "</id>"), std::string::npos) << text;
  const std::string launched = "<launchable type=\"desktop-id\">vorlane.desktop</launchable>";
  EXPECT_NE(text.find(launched), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(prefix_ / "share/applications/vorlane.desktop"));
  EXPECT_NE(text.find("<release version=\"" VORLANE_VERSION "\""), std::string::npos) << text;
  // The controls it is played with, so a software centre can tell who can play it.
  const size_t open = text.find("<supports>");
  const size_t close = open == std::string::npos ? open : text.find("</supports>", open);
  const std::string controls = close == std::string::npos ? "" : text.substr(open, close - open);
  for (const char* control : {"keyboard", "gamepad"}) {
    EXPECT_NE(controls.find("<control>" + std::string(control) + "</control>"), std::string::npos)
        << control << " is not among the controls it supports:\n"
        << text;
  }
}

}  // namespace
