// The window on a player's desktop beyond its picture: its size on a screen the desktop scales
// (Xft.dpi in the X resources, or GDK_SCALE), and the icon a taskbar shows for it.
#include <gtest/gtest.h>
// Xlib's None and Bool would break gtest's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/pictureBoxes.h"
#include "e2e/programRunner.h"

namespace {

const std::string Program = VORLANE_PROGRAM;
const std::string BuildDir = VORLANE_BUILD_DIR;
const std::string Title = "Vorlane Homage - by Quillon";

// The title screen after a few frames, on a screen of the given size and desktop settings.
Picture titleShot(const std::string& screen, const std::string& resources,
                  const std::vector<std::string>& environment, const std::string& name) {
  VirtualDisplay display(screen);
  if (!display.ok()) return {};
  DesktopResources set(display.name(), resources);
  if (!set.ok()) return {};
  const std::string shot = temporaryPath(name + ".png");
  std::vector<std::string> all = environment;
  all.push_back("SDL_AUDIODRIVER=dummy");
  ProgramRun run =
      runProgram(Program, {"--frames", "10", "--screenshot", shot}, display.name(), all);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  Picture picture = readPicture(shot);
  std::remove(shot.c_str());
  return picture;
}

struct ScaleCase {
  const char* name;
  const char* resources;
  std::vector<std::string> environment;
  int width;  // of the window opened on a 1920 x 1440 screen
  int height;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class ScaledDesktop : public ::testing::TestWithParam<ScaleCase> {};

// The whole picture at the desktop's multiple, the text where that multiple puts it; at the
// desktop's own scale the very picture of a desktop that says nothing.
TEST_P(ScaledDesktop, OpensTheWindowAtItsScale) {
  const ScaleCase& c = GetParam();
  const Picture plain = titleShot("1920x1440", "", {"GDK_SCALE="}, std::string(c.name) + "-plain");
  ASSERT_EQ(plain.width, 800);
  ASSERT_EQ(plain.height, 600);
  const Picture picture = titleShot("1920x1440", c.resources, c.environment, c.name);
  ASSERT_EQ(picture.width, c.width);
  ASSERT_EQ(picture.height, c.height);
  if (c.width == 800) {
    EXPECT_EQ(picture.rgb, plain.rgb) << "the picture changed at the desktop's own scale";
    return;
  }
  const Box expected = scaled(brightBox(plain), {0, 0, c.width, c.height});
  EXPECT_TRUE(near(brightBox(picture), expected)) << brightBox(picture) << " not " << expected;
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, ScaledDesktop,
    ::testing::Values(ScaleCase{"Dpi192", "Xft.dpi:\t192\n", {"GDK_SCALE="}, 1600, 1200},
                      ScaleCase{"Dpi144", "Xft.dpi:\t144\n", {"GDK_SCALE="}, 1200, 900},
                      ScaleCase{"Dpi96", "Xft.dpi:\t96\n", {"GDK_SCALE="}, 800, 600},
                      ScaleCase{"GdkScale2", "", {"GDK_SCALE=2"}, 1600, 1200}),
    [](const ::testing::TestParamInfo<ScaleCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// Full screen from the start, and F11 back to the window at the size it opens at there.
TEST(ScaledDesktopFullScreen, F11GoesBackToTheScaledWindow) {
  VirtualDisplay display("1920x1440");
  ASSERT_TRUE(display.ok());
  DesktopResources set(display.name(), "Xft.dpi:\t192\n");
  ASSERT_TRUE(set.ok());
  RunningProgram program(Program, {"--fullscreen"}, display.name(),
                         {"GDK_SCALE=", "SDL_AUDIODRIVER=dummy"});
  const unsigned long window = findWindow(display.name(), Title, 30.0);
  ASSERT_NE(window, 0u) << "no window";
  EXPECT_TRUE(waitForWindowSize(display.name(), window, 1920, 1440, 30.0)) << "not full screen";
  ASSERT_TRUE(sendKey(display.name(), window, "F11"));
  EXPECT_TRUE(waitForWindowSize(display.name(), window, 1600, 1200, 30.0)) << "not 1600x1200";
  ASSERT_TRUE(closeWindow(display.name(), window));
  EXPECT_EQ(program.wait().exitStatus, 0);
}

// The window's _NET_WM_ICON: for each picture its width, its height and its ARGB pixels.
std::map<int, std::vector<unsigned long>> iconsOf(const std::string& displayName,
                                                  unsigned long window) {
  std::map<int, std::vector<unsigned long>> icons;
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return icons;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
  if (XGetWindowProperty(display, window, property, 0, 1L << 24, False, XA_CARDINAL, &type, &format,
                         &count, &left, &data) == Success &&
      data != nullptr && format == 32) {
    const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long at = 0; at + 2 <= count;) {
      const unsigned long width = items[at];
      const unsigned long pixels = width * items[at + 1];
      if (width != items[at + 1] || at + 2 + pixels > count) break;  // square, and whole
      // Xlib widens each 32-bit item to a long, sign and all: only the low 32 bits are the item.
      std::vector<unsigned long>& icon = icons[static_cast<int>(width)];
      for (unsigned long i = 0; i < pixels; ++i) icon.push_back(items[at + 2 + i] & 0xffffffffUL);
      at += 2 + pixels;
    }
  }
  if (data != nullptr) XFree(data);
  XCloseDisplay(display);
  return icons;
}

// What a taskbar shows: the icon the build drew, each size as its PNG has it.
TEST(Desktop, GivesTheWindowTheIconTheBuildDrew) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  RunningProgram program(Program, {}, display.name(), {"SDL_AUDIODRIVER=dummy"});
  const unsigned long window = findWindow(display.name(), Title, 30.0);
  ASSERT_NE(window, 0u) << "no window";
  std::map<int, std::vector<unsigned long>> icons;
  for (int i = 0; i < 100 && icons.empty(); ++i) {
    icons = iconsOf(display.name(), window);
    if (icons.empty()) usleep(50000);
  }
  ASSERT_TRUE(closeWindow(display.name(), window));
  ProgramRun run = program.wait();
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.errors.find("icon"), std::string::npos) << run.errors;

  const std::vector<int> sizes = {16, 24, 32, 48, 128, 256};
  ASSERT_EQ(icons.size(), sizes.size());
  for (int size : sizes) {
    const std::string file = BuildDir + "/icons/vorlane-" + std::to_string(size) + ".png";
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* rgba = stbi_load(file.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(rgba, nullptr) << file;
    ASSERT_EQ(width, size);
    const std::vector<unsigned long>& icon = icons[size];
    ASSERT_EQ(icon.size(), static_cast<size_t>(size * size)) << "no icon of " << size;
    int differing = 0;
    int opaque = 0;
    for (size_t i = 0; i < icon.size(); ++i) {
      const unsigned char* p = rgba + 4 * i;
      const unsigned long argb = static_cast<unsigned long>(p[3]) << 24 |
                                 static_cast<unsigned long>(p[0]) << 16 |
                                 static_cast<unsigned long>(p[1]) << 8 | p[2];
      differing += icon[i] != argb;
      opaque += p[3] == 255;
    }
    stbi_image_free(rgba);
    EXPECT_EQ(differing, 0) << "of " << size;
    EXPECT_GT(opaque, 0) << "the icon file of " << size << " is empty";
  }
}

}  // namespace
