// The program's window on a player's desktop: whatever its size, the whole 800 x 600 picture
// shows, scaled uniformly and centred between black bars; F11 goes full screen and back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/pictureBoxes.h"
#include "e2e/programRunner.h"

namespace {

const std::string Program = VORLANE_PROGRAM;
const std::string Title = "Vorlane Homage - by Quillon";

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

// A taskbar ties the window to the desktop entry (StartupWMClass=vorlane) by its class, which
// freeglut would otherwise name after argv[0] and itself.
TEST(Desktop, MatchesTheWindowToItsEntryByClass) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  RunningProgram program(Program, {}, display.name());
  unsigned long window = findWindow(display.name(), Title, 30.0);
  ASSERT_NE(window, 0u) << "no window";
  ASSERT_TRUE(waitForDrawing(display.name(), 30.0));
  const WindowClass found = windowClass(display.name(), window);
  EXPECT_EQ(found.instance, "vorlane");
  EXPECT_EQ(found.className, "vorlane");
  ASSERT_TRUE(closeWindow(display.name(), window));
  ProgramRun run = program.wait();
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
}

double meanBrightness(const Picture& picture) {
  double sum = 0;
  for (unsigned char v : picture.rgb) sum += v;
  return picture.rgb.empty() ? 0.0 : sum / static_cast<double>(picture.rgb.size());
}

// Waits for the window to show something that passes a test, or gives up.
template <typename Test>
Picture waitForPicture(const std::string& display, unsigned long window, Test test) {
  Picture picture;
  for (int i = 0; i < 100; ++i) {
    picture = grabWindow(display, window);
    if (test(picture)) break;
    usleep(50000);
  }
  return picture;
}

// The pixels of a box lit at all, and those neither black nor bright: what a sign's band, black
// under white strokes, lets through of the picture behind it.
int litIn(const Picture& picture, const Box& box) {
  int lit = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) lit += picture.at(x, y)[0] > 0 ? 1 : 0;
  }
  return lit;
}
int greyIn(const Picture& picture, const Box& box) {
  int grey = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const int v = picture.at(x, y)[0];
      grey += v > 0 && v <= 200 ? 1 : 0;
    }
  }
  return grey;
}

// P freezes the picture, dimmed, under a narrow sign across its top that leaves the middle in
// sight; P again brings the game back as it was.
TEST(Pause, ShowsTheFrozenPictureDimmedUnderASignAndResumes) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  // The sound, as SDL's disk driver writes it at a real device's pace: 16-bit mono samples.
  const std::string raw = temporaryPath("paused-sound.raw");
  RunningProgram program(Program, {}, display.name(),
                         {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw});
  unsigned long window = findWindow(display.name(), Title, 30.0);
  ASSERT_NE(window, 0u) << "no window";
  ASSERT_TRUE(waitForDrawing(display.name(), 30.0));
  usleep(500000);  // the music under way
  const Picture playing = grabWindow(display.name(), window);
  ASSERT_EQ(playing.width, 800);
  const double lit = meanBrightness(playing);

  ASSERT_TRUE(sendKey(display.name(), window, "p"));
  const Picture paused = waitForPicture(display.name(), window, [&](const Picture& p) {
    return p.width == 800 && meanBrightness(p) < lit * 0.8;
  });
  ASSERT_EQ(paused.width, 800);
  // Just under where a score bar would be, centred, and no wider than its words.
  const Box sign{205, 62, 596, 110};
  // Dimmed: the title's white letters are grey now. Outside the sign the picture is the
  // title's alone, every pixel at a third of its brightness (the title stands still).
  int dimmedLetters = 0;
  int otherOutsideTheSign = 0;
  for (int y = 0; y < playing.height; ++y) {
    for (int x = 0; x < playing.width; ++x) {
      const bool inSign = x >= sign.left && x < sign.right && y >= sign.top && y < sign.bottom;
      const unsigned char* was = playing.at(x, y);
      const unsigned char* now = paused.at(x, y);
      if (was[0] > 200 && now[0] > 40 && now[0] < 130) ++dimmedLetters;
      if (!inSign && std::abs(now[0] - was[0] / 3) > 2) ++otherOutsideTheSign;
    }
  }
  EXPECT_GT(dimmedLetters, 2000);
  EXPECT_EQ(otherOutsideTheSign, 0);
  // The sign's band hides what lies behind it (the title's letters here): within it, only its
  // own black and its white strokes.
  const Box band{210, 71, 591, 101};
  EXPECT_GT(litIn(playing, band), 1000) << "nothing behind the sign to hide";
  EXPECT_EQ(greyIn(paused, band), 0) << "the picture shows through the sign";
  EXPECT_GT(litIn(paused, band), 500) << "no strokes";
  // The pause symbol's two bars at the sign's left, then the letters' strokes, one pixel
  // wide as the game's lines are at its own size.
  EXPECT_GT(paused.at(221, 86)[0], 200);
  EXPECT_LT(paused.at(225, 86)[0], 130);
  EXPECT_GT(paused.at(229, 86)[0], 200);
  int stem = 240;  // the P's
  while (stem < 300 && paused.at(stem, 90)[0] <= 200) ++stem;
  EXPECT_LT(stem, 300);
  EXPECT_LT(paused.at(stem + 1, 90)[0], 130);
  int whiteInWords = 0;
  for (int x = stem; x < sign.right; ++x) whiteInWords += paused.at(x, 90)[0] > 200 ? 1 : 0;
  EXPECT_GT(whiteInWords, 15);
  // Frozen: nothing moves while paused.
  usleep(300000);
  const Picture later = grabWindow(display.name(), window);
  EXPECT_EQ(later.rgb, paused.rgb);

  usleep(300000);

  // The keyboard's Pause key resumes as P does.
  ASSERT_TRUE(sendKey(display.name(), window, "Pause"));
  const Picture resumed = waitForPicture(display.name(), window, [&](const Picture& p) {
    return p.width == 800 && meanBrightness(p) > lit * 0.9;
  });
  EXPECT_GT(meanBrightness(resumed), lit * 0.9);
  usleep(500000);
  ASSERT_TRUE(closeWindow(display.name(), window));
  ProgramRun run = program.wait();
  EXPECT_EQ(run.exitStatus, 0) << run.errors;

  // The music went quiet while paused (some 0.6 s at the least) and sounded again after.
  FILE* file = std::fopen(raw.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<int16_t> samples(1 << 20);
  samples.resize(std::fread(samples.data(), sizeof(int16_t), samples.size(), file));
  std::fclose(file);
  std::remove(raw.c_str());
  size_t longestSilence = 0;
  size_t silence = 0;
  size_t lastSound = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    silence = samples[i] == 0 ? silence + 1 : 0;
    if (samples[i] != 0) lastSound = i;
    longestSilence = std::max(longestSilence, silence);
  }
  EXPECT_GT(longestSilence, 44100u / 2) << "the sound did not wait";
  EXPECT_GT(lastSound + 44100 / 4, samples.size()) << "the sound did not come back";
}

// A player switching to another window pauses the game; coming back does not resume it.
TEST(Pause, LosingTheFocusPausesAndGettingItBackDoesNotResume) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  RunningProgram program(Program, {}, display.name(), {"SDL_AUDIODRIVER=dummy"});
  unsigned long window = findWindow(display.name(), Title, 30.0);
  ASSERT_NE(window, 0u) << "no window";
  ASSERT_TRUE(waitForDrawing(display.name(), 30.0));
  const double lit = meanBrightness(grabWindow(display.name(), window));
  const auto dimmed = [&](const Picture& p) {
    return p.width == 800 && meanBrightness(p) < lit * 0.8;
  };
  ASSERT_TRUE(giveFocus(display.name(), window));
  usleep(300000);
  EXPECT_FALSE(dimmed(grabWindow(display.name(), window))) << "having the focus paused it";
  ASSERT_TRUE(giveFocus(display.name(), 0));
  EXPECT_TRUE(dimmed(waitForPicture(display.name(), window, dimmed))) << "no pause";
  ASSERT_TRUE(giveFocus(display.name(), window));
  usleep(300000);
  EXPECT_TRUE(dimmed(grabWindow(display.name(), window))) << "resumed by the focus";
  ASSERT_TRUE(sendKey(display.name(), window, "p"));
  EXPECT_FALSE(
      dimmed(waitForPicture(display.name(), window, [&](const Picture& p) { return !dimmed(p); })));
  ASSERT_TRUE(closeWindow(display.name(), window));
  EXPECT_EQ(program.wait().exitStatus, 0);
}

// The box of the pixels that differ between two pictures of one size; empty when none do.
Box changedBox(const Picture& a, const Picture& b) {
  Box box{a.width, a.height, 0, 0};
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (std::equal(a.at(x, y), a.at(x, y) + 3, b.at(x, y))) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
             std::max(box.bottom, y + 1)};
    }
  }
  return box;
}

bool within(const Box& inner, const Box& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// How many columns the white strokes in a box span, first to last.
int strokeSpan(const Picture& picture, const Box& box) {
  int first = box.right;
  int last = box.left - 1;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      if (picture.at(x, y)[0] <= 200) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  return last - first + 1;
}

// Waits up to `seconds` for the window to show a picture that passes `test`; says how long
// that took.
template <typename Test>
Picture waitFor(const std::string& display, unsigned long window, double seconds, Test test,
                double& took) {
  const auto start = std::chrono::steady_clock::now();
  Picture picture;
  do {
    picture = grabWindow(display, window);
    took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (picture.width == 800 && test(picture)) return picture;
    usleep(20000);
  } while (took < seconds);
  return {};
}

// M says what it did across the picture, under where the pause sign goes, for two seconds:
// SOUND OFF or SOUND ON, in strokes on a band of their own, on the picture as it runs and on the
// pause screen. A run started with --mute says nothing at start: its picture is the same.
TEST(Notice, TheMuteKeySaysSoundOffOrOnForTwoSecondsPlayingAndPaused) {
  // The notice's band at the game's own size, centred; the strokes of SOUND OFF span 133
  // columns, those of SOUND ON 118 (a letter fewer).
  const Box region{300, 104, 500, 152};
  const int off = 133;
  const int on = 118;
  Picture unmutedTitle;
  for (const bool startMuted : {false, true}) {
    SCOPED_TRACE(startMuted ? "started muted" : "started with sound");
    VirtualDisplay display;
    ASSERT_TRUE(display.ok());
    std::vector<std::string> args;
    if (startMuted) args.push_back("--mute");
    RunningProgram program(Program, args, display.name(), {"SDL_AUDIODRIVER=dummy"});
    unsigned long window = findWindow(display.name(), Title, 30.0);
    ASSERT_NE(window, 0u) << "no window";
    ASSERT_TRUE(waitForDrawing(display.name(), 30.0));
    usleep(300000);
    // The title stands still: what changes on it is the notice.
    const Picture title = grabWindow(display.name(), window);
    ASSERT_EQ(title.width, 800);
    if (startMuted) {
      EXPECT_EQ(title.rgb, unmutedTitle.rgb) << "--mute showed something";
    } else {
      unmutedTitle = title;
    }
    const auto differs = [](const Picture& from) {
      return [&from](const Picture& p) { return p.rgb != from.rgb; };
    };
    const auto same = [](const Picture& as) {
      return [&as](const Picture& p) { return p.rgb == as.rgb; };
    };
    const struct {
      bool paused;
      int span;
    } steps[] = {{false, startMuted ? on : off}, {true, startMuted ? off : on}};
    for (const auto& step : steps) {
      SCOPED_TRACE(step.paused ? "paused" : "playing");
      Picture before = title;
      double took = 0.0;
      if (step.paused) {
        ASSERT_TRUE(sendKey(display.name(), window, "p"));
        ASSERT_EQ(waitFor(display.name(), window, 5.0, differs(title), took).width, 800)
            << "not paused";
        usleep(300000);
        before = grabWindow(display.name(), window);
      }
      ASSERT_TRUE(sendKey(display.name(), window, "m"));
      const Picture noticed = waitFor(display.name(), window, 5.0, differs(before), took);
      ASSERT_EQ(noticed.width, 800) << "M showed nothing";
      const Box changed = changedBox(before, noticed);
      EXPECT_TRUE(within(changed, region)) << changed;
      EXPECT_EQ(greyIn(noticed, changed), 0) << "the picture shows through the notice";
      EXPECT_NEAR(strokeSpan(noticed, changed), step.span, 1);
      // Gone two seconds on (less the time it took to see it), the picture as it was.
      const Picture gone = waitFor(display.name(), window, 8.0, same(before), took);
      EXPECT_EQ(gone.width, 800) << "the notice stayed";
      EXPECT_GT(took, 1.5);
    }
    ASSERT_TRUE(closeWindow(display.name(), window));
    EXPECT_EQ(program.wait().exitStatus, 0);
  }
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

// --fullscreen on a screen of the given size: the run's last frame, the whole window.
Picture fullScreenShot(const std::string& screen, const std::vector<std::string>& args,
                       const std::string& name) {
  VirtualDisplay display(screen);
  if (!display.ok()) return {};
  const std::string shot = temporaryPath(name + ".png");
  std::vector<std::string> all = {"--fullscreen", "--screenshot", shot};
  all.insert(all.end(), args.begin(), args.end());
  ProgramRun run = runProgram(Program, all, display.name());
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  Picture picture = readPicture(shot);
  std::remove(shot.c_str());
  return picture;
}

int brightness(const unsigned char* p) { return std::max({p[0], p[1], p[2]}); }

// Across each edge of ink on a row, the pixels between 10 % and 90 % brightness: how far a
// letter's edge is smeared.
void edgeRamps(const Picture& picture, int y, std::vector<int>& ramps) {
  const int low = 255 / 10;
  const int high = 255 * 9 / 10;
  for (int x = 1; x < picture.width;) {
    const int b = brightness(picture.at(x, y));
    if (b <= low || b >= high) {
      ++x;
      continue;
    }
    const int start = x;
    while (x < picture.width && brightness(picture.at(x, y)) > low &&
           brightness(picture.at(x, y)) < high) {
      ++x;
    }
    if (x == picture.width) break;
    const int before = brightness(picture.at(start - 1, y));
    const int after = brightness(picture.at(x, y));
    if ((before <= low && after >= high) || (before >= high && after <= low)) {
      ramps.push_back(x - start);
    }
  }
}

TEST(FullScreenOption, StartsAtTheScreensSize) {
  const Picture picture = fullScreenShot("1280x1024", {"--frames", "30"}, "fullscreen-start");
  EXPECT_EQ(picture.width, 1280);
  EXPECT_EQ(picture.height, 1024);
}

// At 2560 x 1600 the picture is 2.67 times the game's size and the title's letters, already
// drawn larger than the font, about 4.5 times the 1x image: stretched, it smears their edges
// over 7 pixels (the median across the letters). The font's 2x image, the nearest drawing,
// brings that to 4, and the 4x one would to 2.
TEST(ScaledUp, TitleLettersKeepSharpEdges) {
  const Picture picture = fullScreenShot("2560x1600", {"--frames", "30"}, "sharp-title");
  ASSERT_EQ(picture.width, 2560);
  ASSERT_EQ(picture.height, 1600);
  // The title's first line of letters: the first rows from the top with ink.
  int top = 0;
  while (top < picture.height) {
    bool ink = false;
    for (int x = 0; x < picture.width && !ink; ++x) ink = bright(picture.at(x, top));
    if (ink) break;
    ++top;
  }
  int bottom = top;
  while (bottom < picture.height) {
    bool ink = false;
    for (int x = 0; x < picture.width && !ink; ++x) ink = bright(picture.at(x, bottom));
    if (!ink) break;
    ++bottom;
  }
  ASSERT_GT(bottom - top, 100) << "no big title letters at rows " << top << " to " << bottom;
  std::vector<int> ramps;
  for (int y = top + (bottom - top) / 3; y < top + 2 * (bottom - top) / 3; y += 4) {
    edgeRamps(picture, y, ramps);
  }
  ASSERT_GT(ramps.size(), 50u);
  std::sort(ramps.begin(), ramps.end());
  const int median = ramps[ramps.size() / 2];
  std::printf("edge ramps over %zu edges: median %d, widest %d pixels\n", ramps.size(), median,
              ramps.back());
  EXPECT_LE(median, 4) << "the letters' edges are smeared";
}

// At twice the game's size the playfield's frame is drawn with lines two pixels wide.
TEST(ScaledUp, TheFramesLinesAreTwiceAsWide) {
  const Picture picture =
      fullScreenShot("1600x1200", {"--press", "10:start", "--frames", "60"}, "wide-lines");
  ASSERT_EQ(picture.width, 1600);
  ASSERT_EQ(picture.height, 1200);
  // Down a column clear of the HUD's text, through the frame's top line below it.
  for (int x : {400, 900, 1200}) {
    int lit = 0;
    for (int y = 110; y < 160; ++y) lit += bright(picture.at(x, y));
    EXPECT_EQ(lit, 2) << "at column " << x;
  }
}

}  // namespace
