// The program's window on a player's desktop: whatever its size, the whole 800 x 600 picture
// shows, scaled uniformly and centred between black bars; F11 goes full screen and back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/programRunner.h"

namespace {

const std::string Program = VORLANE_PROGRAM;
const std::string Title = "Vorlane Homage - by Quillon";

// A rectangle in an image, top-down; right and bottom exclusive.
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "[" << b.left << "," << b.top << " - " << b.right << "," << b.bottom << ")";
}

bool bright(const unsigned char* p) { return p[0] > 128 || p[1] > 128 || p[2] > 128; }

// Where the title screen's text is.
Box brightBox(const Picture& picture) {
  Box box{picture.width, picture.height, 0, 0};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (!bright(picture.at(x, y))) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
             std::max(box.bottom, y + 1)};
    }
  }
  return box;
}

// The box of an 800 x 600 picture, once that picture fills `picture`.
Box scaled(const Box& box, const Box& picture) {
  const double scale = (picture.right - picture.left) / 800.0;
  auto at = [scale](int origin, int v) {
    return origin + static_cast<int>(std::lround(v * scale));
  };
  return {at(picture.left, box.left), at(picture.top, box.top), at(picture.left, box.right),
          at(picture.top, box.bottom)};
}

// Scaled text lands within a few pixels, however the font's texture is filtered.
bool near(const Box& a, const Box& b) {
  const int slack = 3;
  return std::abs(a.left - b.left) <= slack && std::abs(a.top - b.top) <= slack &&
         std::abs(a.right - b.right) <= slack && std::abs(a.bottom - b.bottom) <= slack;
}

int litOutside(const Picture& shot, const Box& picture) {
  int lit = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const bool inside =
          x >= picture.left && x < picture.right && y >= picture.top && y < picture.bottom;
      const unsigned char* p = shot.at(x, y);
      if (!inside && p[0] + p[1] + p[2] != 0) ++lit;
    }
  }
  return lit;
}

// F11, or a resize by the desktop; either way the window then has this size.
struct Step {
  bool fullScreenKey;
  int width;
  int height;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  Box picture;  // where the game's picture ends up
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Window : public ::testing::TestWithParam<Case> {};

TEST_P(Window, ShowsTheWholePictureScaledAndCentredBetweenBlackBars) {
  const Case& c = GetParam();
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  std::string shot = temporaryPath(std::string(c.name) + ".png");
  RunningProgram program(Program, {"--screenshot", shot}, display.name());
  unsigned long window = findWindow(display.name(), Title, 30.0);
  ASSERT_NE(window, 0u) << "no window";
  ASSERT_TRUE(waitForDrawing(display.name(), 30.0));
  // The title screen at the game's own size is the reference.
  const Box reference = brightBox(grabWindow(display.name(), window));
  ASSERT_LT(reference.left, reference.right);

  for (const Step& step : c.steps) {
    if (step.fullScreenKey) {
      ASSERT_TRUE(sendKey(display.name(), window, "F11"));
    } else {
      ASSERT_TRUE(resizeWindow(display.name(), window, step.width, step.height));
    }
    ASSERT_TRUE(waitForWindowSize(display.name(), window, step.width, step.height, 30.0))
        << step.width << "x" << step.height;
  }
  // Until a frame at the new size is on the screen.
  const Box expected = scaled(reference, c.picture);
  bool shown = false;
  for (double waited = 0; waited < 30.0 && !shown; waited += 0.05) {
    shown = near(brightBox(grabWindow(display.name(), window)), expected);
    if (!shown) usleep(50000);
  }
  EXPECT_TRUE(shown) << "the window never showed the text at " << expected;
  ASSERT_TRUE(closeWindow(display.name(), window));
  ProgramRun run = program.wait();
  EXPECT_EQ(run.exitStatus, 0) << run.errors;

  // The screenshot is of the whole window, bars included.
  Picture picture = readPicture(shot);
  std::remove(shot.c_str());
  const Step& last = c.steps.back();
  ASSERT_EQ(picture.width, last.width);
  ASSERT_EQ(picture.height, last.height);
  EXPECT_TRUE(near(brightBox(picture), expected)) << brightBox(picture) << " not " << expected;
  EXPECT_EQ(litOutside(picture, c.picture), 0);
}

// The virtual display's screen is 1024 x 768, so full screen has the game's own shape.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Window,
    ::testing::Values(
        Case{"Wider", {{false, 1000, 500}}, {166, 0, 833, 500}},
        Case{"Taller", {{false, 600, 700}}, {0, 125, 600, 575}},
        Case{"FullScreen", {{true, 1024, 768}}, {0, 0, 1024, 768}},
        Case{"FullScreenAndBack", {{true, 1024, 768}, {true, 800, 600}}, {0, 0, 800, 600}}),
    [](const ::testing::TestParamInfo<Case>& testInfo) {
      return std::string(testInfo.param.name);
    });

}  // namespace
