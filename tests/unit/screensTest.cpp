// What the player sees: the HUD's frame and numbers, and the title and game-over texts,
// read back from the GL calls of whole frames.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/Hud.h"
#include "states/GameOverState.h"
#include "states/PlayState.h"
#include "support/GameFixture.h"
#include "support/drawnText.h"

namespace {

std::vector<std::string> textsOnly() {
  std::vector<std::string> out;
  for (const DrawnText& t : drawnTexts(gameFont)) out.push_back(t.text);
  return out;
}

// SetUp leaves every test on the title screen. play() and hud() are usable only once
// startPlaying() has swapped in the play state.
class Screens : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    startGame();
  }
  // The cast is unchecked, so the current state must really be a PlayState when this is called.
  PlayState* play() { return static_cast<PlayState*>(gameContext.currentState); }
  // Finds the HUD by position: it has to be the last object in the list. The title's list is
  // empty, so walking it here would read through null; call startPlaying() first.
  Hud* hud() {
    GameObject* last = gameContext.currentState->objects;
    while (last->next) last = last->next;
    EXPECT_EQ(last->typeId(), ObjectTypeHud);
    return static_cast<Hud*>(last);
  }
  void startPlaying() {
    tap(QeButtonStart);
    ASSERT_NE(dynamic_cast<PlayState*>(gameContext.currentState), nullptr);
  }
};

TEST_F(Screens, TitleShowsItsThreeTextsInOrder) {
  // Drops the calls recorded during start-up, so the count of three belongs to a single frame.
  glrec::clear();
  runFrames(1);
  std::vector<DrawnText> texts = drawnTexts(gameFont);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "VORLANE\n  HOMAGE");
  EXPECT_EQ(texts[1].text, "PROGRAMMED BY QUILLON");
  EXPECT_EQ(texts[2].text,
            "(PRESS SPACE TO START)\n\nUP - Fire\nDOWN - Accelerate\nLEFT - Turn Left\nRIGHT - "
            "Turn Right");
  // Placed in the 2D camera's units, and wholly inside the window.
  EXPECT_NEAR(texts[0].top, 0.05f, 1e-6);
  EXPECT_NEAR(texts[1].top, 0.45f, 1e-6);
  EXPECT_NEAR(texts[2].top, 0.58f, 1e-6);
  // The tops are pinned above, so only the other three sides need a bound.
  for (const DrawnText& t : texts) {
    EXPECT_GE(t.x, 0.0f) << t.text;
    EXPECT_LE(t.right, 1.0f) << t.text;
    EXPECT_LE(t.bottom, 1.0f) << t.text;
  }
}

TEST_F(Screens, HudDrawsTheFrameThenTheOutlineThenTheBarTexts) {
  startPlaying();
  glrec::clear();
  // Draws the HUD alone, without a frame step, so no rock or ship adds vertices of its own.
  hud()->draw();
  std::vector<std::string> order;
  std::vector<std::vector<double>> corners;
  for (const glrec::Call& call : glrec::calls()) {
    if (call.name == "glPolygonMode" || call.name == "glColor3ub") {
      // The last argument tells the calls apart: for glPolygonMode it is the mode, for glColor3ub
      // the blue value, which can't equal either GL constant. Colours are therefore labelled by
      // their first component, such as "glColor3ub 17".
      order.push_back(call.name + (call.args.back() == GL_FILL ? " fill"
                                   : call.args.back() == GL_LINE
                                       ? " line"
                                       : " " + std::to_string(static_cast<int>(call.args[0]))));
    }
    if (call.name == "glVertex2f") corners.push_back(call.args);
    // The texts set up their own camera with glOrtho, so stopping here keeps their colours and
    // vertices out of both lists.
    if (call.name == "glOrtho") break;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"glPolygonMode fill", "glColor3ub 17",
                                             "glPolygonMode line", "glColor3ub 255"}));
  // Each entry is left, top, right, bottom. The first four fill the border of the 800 by 600
  // window, and the fifth outlines the playfield they leave open.
  const std::vector<std::vector<double>> rects = {
      {0, 0, 800, 65}, {0, 65, 5, 595}, {795, 65, 800, 595}, {0, 595, 800, 600}, {5, 65, 795, 595}};
  ASSERT_EQ(corners.size(), 4 * rects.size());
  for (size_t r = 0; r < rects.size(); ++r) {
    const auto& c = rects[r];
    // Down the left edge, along the bottom, up the right.
    const std::vector<std::vector<double>> expected = {
        {c[0], c[1]}, {c[0], c[3]}, {c[2], c[3]}, {c[2], c[1]}};
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(corners[4 * r + i], expected[i]) << "rect " << r;
    }
  }
  // The order is that of drawing, not of the screen: the wave comes last, at index 4, though it
  // stands between the score and the lives.
  EXPECT_EQ(textsOnly(), (std::vector<std::string>{"SCORE: ", "000000", "LIVES: ", "  3", " 1"}));
}

// Each field keeps its rightmost digits: six of 1234500 give 234500, and two of wave 100 give 00.
// Shorter numbers are padded, so 2 lives become two spaces and a 2.
TEST_F(Screens, HudShowsTheNumbersOfTheFrameAndOnlyTheDigitsThatFit) {
  startPlaying();
  play()->score = 1234500;
  play()->wave = 100;
  play()->lives = 2;
  glrec::clear();
  runFrames(1);
  std::vector<std::string> texts = textsOnly();
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[1], "234500");
  EXPECT_EQ(texts[3], "  2");
  EXPECT_EQ(texts[4], "00");
}

TEST_F(Screens, BarTextsDoNotRunIntoOneAnother) {
  startPlaying();
  // These values fill all six, two and three places, the longest texts the bar can show.
  play()->score = 888888;
  play()->wave = 88;
  play()->lives = 888;
  glrec::clear();
  hud()->draw();
  std::vector<DrawnText> t = drawnTexts(gameFont);
  ASSERT_EQ(t.size(), 5u);
  EXPECT_LT(t[0].right, 0.2f) << "SCORE: ";
  EXPECT_LT(t[1].right, t[4].x) << "score runs into the wave";
  EXPECT_LT(t[4].right, t[2].x) << "wave runs into LIVES: ";
  EXPECT_LT(t[2].right, 0.8f) << "LIVES: ";
  EXPECT_LE(t[3].right, 1.0f);
}

TEST_F(Screens, GameOverShowsItsTextsOverTheRocksAndTheFinalNumbers) {
  startPlaying();
  play()->score = 4200;
  play()->lives = 0;
  // Read now, because play() must not be used once the game-over state has taken over.
  int wave = play()->wave;
  // Lose the last ship: the rocks and the HUD move to the game-over screen.
  for (GameObject* o = gameContext.currentState->objects; o; o = o->next) {
    // With no lives left, killing the ship ends the game instead of bringing a new ship.
    if (o->typeId() == ObjectTypeShip) o->kill();
  }
  // A little over four seconds at 60 frames per second, enough for the switch to happen.
  runFrames(4 * 60 + 2);
  ASSERT_NE(dynamic_cast<GameOverState*>(gameContext.currentState), nullptr);
  glrec::clear();
  runFrames(1);
  EXPECT_GE(glrec::count("glutWireSphere"), 3u) << "the rocks are still drawn";
  std::vector<std::string> texts = textsOnly();
  // Five texts from the HUD, then the two of the game-over screen.
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[1], "004200");
  EXPECT_EQ(texts[3], "  0");
  EXPECT_EQ(texts[4], (wave < 10 ? " " : "") + std::to_string(wave));
  EXPECT_EQ(texts[5], "GAME OVER");
  EXPECT_EQ(texts[6], "(PRESS SPACE TO RESTART)");
  for (const DrawnText& t : drawnTexts(gameFont)) {
    EXPECT_GE(t.x, 0.0f) << t.text;
    EXPECT_LE(t.right, 1.0f) << t.text;
  }
}

}  // namespace
