// Each screen as the player sees it, from the real program on a virtual display.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/programRunner.h"

namespace {

const std::string Program = VORLANE_PROGRAM;

struct Area {
  int x0, y0, x1, y1;
};

struct Census {
  int white = 0;     // bright and neutral: text and outlines
  int frame = 0;     // the HUD's dark grey
  int coloured = 0;  // anything not grey: nothing of the game is coloured
};

Census census(const Picture& picture, Area area) {
  Census c;
  for (int y = area.y0; y < area.y1; ++y) {
    for (int x = area.x0; x < area.x1; ++x) {
      const unsigned char* p = picture.at(x, y);
      if (p[0] != p[1] || p[1] != p[2]) ++c.coloured;
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++c.white;
      if (p[0] == 17 && p[1] == 17 && p[2] == 17) ++c.frame;
    }
  }
  return c;
}

Picture shoot(const std::vector<std::string>& args, const std::string& name) {
  VirtualDisplay display;
  EXPECT_TRUE(display.ok());
  std::string shot = temporaryPath(name);
  std::vector<std::string> all = args;
  all.push_back("--screenshot");
  all.push_back(shot);
  ProgramRun run = runProgram(Program, all, display.name());
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  Picture picture = readPicture(shot);
  std::remove(shot.c_str());
  EXPECT_EQ(picture.width, 800);
  EXPECT_EQ(picture.height, 600);
  return picture;
}

TEST(Screens, TitleShowsWhiteTextsOnBlack) {
  Picture p = shoot({"--frames", "10"}, "title.png");
  if (p.width != 800) return;
  EXPECT_GT(census(p, {120, 30, 700, 250}).white, 2000) << "the title";
  EXPECT_GT(census(p, {240, 270, 700, 300}).white, 200) << "the credit";
  EXPECT_GT(census(p, {240, 348, 700, 580}).white, 1000) << "the controls";
  EXPECT_EQ(census(p, {0, 0, 800, 600}).coloured, 0);
  EXPECT_EQ(census(p, {0, 0, 100, 600}).white, 0) << "nothing left of the texts";
}

TEST(Screens, PlayShowsTheBarTheOutlineAndTheShip) {
  Picture p =
      shoot({"--seed", "1", "--fixed-dt", "0.0166667", "--press", "10:start", "--frames", "120"},
            "play.png");
  if (p.width != 800) return;
  EXPECT_EQ(census(p, {0, 0, 30, 60}).frame, 30 * 60) << "the top bar's corner";
  EXPECT_EQ(census(p, {0, 597, 800, 600}).frame, 800 * 3) << "the bottom strip";
  EXPECT_GT(census(p, {40, 5, 150, 55}).white, 100) << "SCORE: in the bar";
  EXPECT_GE(census(p, {3, 100, 7, 560}).white, 460) << "the outline's left edge";
  EXPECT_GE(census(p, {100, 63, 700, 67}).white, 600) << "the outline's top edge";
  EXPECT_GT(census(p, {385, 315, 415, 355}).white, 40) << "the ship at the centre";
}

TEST(Screens, GameOverShowsItsTextOverTheDriftingRocks) {
  // Holding thrust from the start, every ship races down the middle column, wrapping, until
  // a rock crossing it takes the ship: with seed 1, in steps of 1/20 s, the four ships are
  // gone within 45 s of game time.
  Picture p = shoot({"--seed", "1", "--fixed-dt", "0.05", "--press", "4:start,6:thrust:100000",
                     "--frames", "900"},
                    "over.png");
  if (p.width != 800) return;
  EXPECT_GT(census(p, {60, 90, 760, 260}).white, 4000) << "GAME OVER";
  EXPECT_GT(census(p, {5, 65, 795, 595}).white, 4000 + 500) << "rocks besides the text";
}

// Of the pixels the large letters light, how many are grey, neither ink nor background: their
// edges. The title's letters are drawn at 2.8 times the font image's size and GAME OVER's at
// 3.8; filtered from the image itself they would be blurred, their edges three or four pixels
// of grey (47% of the lit pixels of either); from the font's drawing four times as large they
// are sharp (14% and 16%, GAME OVER's among the rocks' lines).
TEST(Screens, TheLargeLettersHaveSharpEdges) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    Area letters;
  } screens[] = {
      {"the title", {"--frames", "10"}, {120, 30, 700, 250}},
      {"GAME OVER",
       {"--seed", "1", "--fixed-dt", "0.05", "--press", "4:start,6:thrust:100000", "--frames",
        "900"},
       {60, 90, 760, 260}},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.name);
    const Picture p = shoot(screen.args, "letters.png");
    if (p.width != 800) continue;
    int lit = 0, grey = 0;
    for (int y = screen.letters.y0; y < screen.letters.y1; ++y) {
      for (int x = screen.letters.x0; x < screen.letters.x1; ++x) {
        const unsigned char level = p.at(x, y)[0];
        lit += level >= 32;
        grey += level >= 32 && level < 224;
      }
    }
    ASSERT_GT(lit, 15000) << "the letters are there";
    EXPECT_LT(static_cast<double>(grey) / lit, 0.2) << grey << " grey of " << lit << " lit";
  }
}

// The README shows the play screen as its own command draws it; a change to the picture that
// is meant must bring a new screenshot with it. It also holds the bar's text, drawn at about
// the font image's own size, to the pixel.
TEST(Screens, TheReadmesScreenshotIsThePlayScreenAsDrawnNow) {
  Picture p =
      shoot({"--seed", "1", "--fixed-dt", "0.0166667", "--press", "10:start", "--frames", "600"},
            "readme.png");
  const Picture shown = readPicture(VORLANE_README_SCREENSHOT);
  ASSERT_EQ(shown.width, 800) << VORLANE_README_SCREENSHOT;
  EXPECT_TRUE(p.rgb == shown.rgb) << "the play screen no longer looks like "
                                  << VORLANE_README_SCREENSHOT
                                  << ": take it anew with the README's play command";
}

}  // namespace
