// The window's size on a scaled desktop: the X resources' Xft.dpi and GDK_SCALE, and the screen
// it has to fit, as the multiple of the game's 800 x 600 it opens at.
#include "engine/platform/desktopScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::platform::desktop::desktopScale;
using engine::platform::desktop::dpiInResources;
using engine::platform::desktop::windowMultiple;

TEST(DesktopScale, OpensAtTheMultipleTheDesktopAsksForThatFitsTheScreen) {
  const struct {
    const char* resources;  // RESOURCE_MANAGER's text, null when the root has none
    const char* gdkScale;   // null when unset
    int screenWidth;
    int screenHeight;
    double multiple;
  } cases[] = {
      {nullptr, nullptr, 1920, 1080, 1},
      {"Xft.dpi:\t96\n", nullptr, 3840, 2160, 1},
      // Under 144 dpi the desktop is not scaled.
      {"Xft.dpi:\t120\n", nullptr, 3840, 2160, 1},
      {"Xft.dpi:\t143\n", nullptr, 3840, 2160, 1},
      // From there, in quarter steps, rounded down.
      {"Xft.dpi:\t144\n", nullptr, 3840, 2160, 1.5},
      {"Xft.dpi:\t160\n", nullptr, 3840, 2160, 1.5},
      {"Xft.dpi:\t168\n", nullptr, 3840, 2160, 1.75},
      // 1.5 times is too large for a screen of 1200 x 800; 1.25 times is not.
      {"Xft.dpi:\t144\n", nullptr, 1280, 800, 1.25},
      {"Xft.dpi:\t192\n", nullptr, 1920, 1440, 2},
      {"Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", nullptr, 1920, 1440, 2},
      {"Xft.dpi: 192.0", nullptr, 1920, 1440, 2},
      {"Xft.dpi:\t288\n", nullptr, 3840, 2160, 3},
      // Three times is too large for the screen; the largest quarter step that fits is taken.
      {"Xft.dpi:\t288\n", nullptr, 1920, 1440, 2.25},
      // Just too small for two times, either way.
      {"Xft.dpi:\t192\n", nullptr, 1599, 1440, 1.75},
      {"Xft.dpi:\t192\n", nullptr, 1920, 1199, 1.75},
      {"Xft.dpi:\t192\n", nullptr, 1600, 1200, 2},
      // Smaller than the window itself: still the game's own size.
      {"Xft.dpi:\t192\n", nullptr, 640, 480, 1},
      // No screen size known.
      {"Xft.dpi:\t192\n", nullptr, 0, 0, 1},
      {nullptr, "2", 1920, 1440, 2},
      {nullptr, "2", 1024, 768, 1.25},
      // GDK_SCALE overrides the resources, either way.
      {"Xft.dpi:\t192\n", "1", 1920, 1440, 1},
      {"Xft.dpi:\t96\n", "3", 3840, 2160, 3},
      // Junk GDK_SCALE is not said, and the resources decide.
      {"Xft.dpi:\t192\n", "", 1920, 1440, 2},
      {"Xft.dpi:\t192\n", "abc", 1920, 1440, 2},
      {nullptr, "0", 1920, 1440, 1},
      {nullptr, "-2", 1920, 1440, 1},
      {nullptr, "2.5", 1920, 1440, 1},
      {nullptr, "2x", 1920, 1440, 1},
      {nullptr, " 2 ", 1920, 1440, 1},
      {nullptr, "99999999999999999999", 100000, 100000, 1},
      {nullptr, "100", 100000, 100000, 1},
      // Junk resources.
      {"Xft.dpi:\tlarge\n", nullptr, 1920, 1440, 1},
      {"Xft.dpi:\t-192\n", nullptr, 1920, 1440, 1},
      {"Xft.dpi:\tnan\n", nullptr, 1920, 1440, 1},
      {"Xft.dpi:\tinf\n", nullptr, 100000, 100000, 1},
      {"Xft.dpi:\t1e300\n", nullptr, 100000, 100000, 64},
      {"Xft.dpi:\t192 dots\n", nullptr, 1920, 1440, 1},
      {"Xft.dpi\t192\n", nullptr, 1920, 1440, 1},
      {"Xft.dpix:\t192\n", nullptr, 1920, 1440, 1},
      {"Xft.dpi:\n", nullptr, 1920, 1440, 1},
      {"", nullptr, 1920, 1440, 1},
      // The last line said counts, as in the database.
      {"Xft.dpi:\t96\nXft.dpi:\t192\n", nullptr, 1920, 1440, 2},
  };
  for (const auto& c : cases) {
    const double scale = desktopScale(dpiInResources(c.resources), c.gdkScale);
    EXPECT_EQ(windowMultiple(scale, 800, 600, c.screenWidth, c.screenHeight), c.multiple)
        << "resources \"" << (c.resources ? c.resources : "(none)") << "\", GDK_SCALE "
        << (c.gdkScale ? c.gdkScale : "(unset)") << ", screen " << c.screenWidth << "x"
        << c.screenHeight;
  }
}

// A window too large to double overflows no int on the way.
TEST(DesktopScale, AWindowOfNoSizeOrAHugeOneStaysAtItsOwnSize) {
  EXPECT_EQ(windowMultiple(2, 0, 600, 1920, 1440), 1);
  EXPECT_EQ(windowMultiple(64, 1 << 30, 1 << 30, 1 << 30, 1 << 30), 1);
  EXPECT_EQ(desktopScale(std::nan(""), nullptr), 1);
}

}  // namespace
