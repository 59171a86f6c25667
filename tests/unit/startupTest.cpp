// Start-up, the frame step, reset and tear-down, run against the stand-ins.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "game/SceneCamera.h"
#include "states/TitleState.h"
#include "support/GameFixture.h"

namespace {

using StartUp = GameFixture;

TEST_F(StartUp, InitSetsUpWindowAndRegistersEverySoundAndTheFont) {
  gameInit();
  auto& fake = fakeplatform::state();
  EXPECT_EQ(fake.title, "Vorlane Homage - by Quillon");
  EXPECT_EQ(fake.width, 800);
  EXPECT_EQ(fake.height, 600);
  EXPECT_FALSE(fake.pointerVisible);

  // Compared by index below, so the order of registration matters as well as the contents. The
  // stop command is registered like a sound and comes last.
  const fakeplatform::SoundLoad expected[] = {
      {"fire", 0x10, "/opt/vorlane/snd/vorlaneFire.wav"},
      {"explode", 0x20, "/opt/vorlane/snd/vorlaneExplode.wav"},
      {"spawn", 0x40, "/opt/vorlane/snd/vorlaneSpawn.wav"},
      {"die", 0x80, "/opt/vorlane/snd/vorlaneDie.wav"},
      {"gamestart", 0x100, "/opt/vorlane/snd/vorlaneGameStart.wav"},
      {"gameover", 0x100, "/opt/vorlane/snd/vorlaneGameOver.wav"},
      {"music", 0x100200, "/opt/vorlane/snd/vorlaneSolariumSuspende.wav"},
      {"stop all", 0x800000, "stopall"},
  };
  ASSERT_EQ(fake.soundLoads.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(fake.soundLoads[i].name, expected[i].name);
    EXPECT_EQ(fake.soundLoads[i].flags, expected[i].flags) << expected[i].name;
    EXPECT_EQ(fake.soundLoads[i].path, expected[i].path);
  }
  ASSERT_EQ(fake.imagesLoaded.size(), 1u);
  EXPECT_EQ(fake.imagesLoaded[0], "victor28pt=/opt/vorlane/img/victor28pt.tga");
  // The log stays empty when nothing is refused.
  EXPECT_TRUE(fake.log.empty());
}

// A refused sound costs one log line and nothing more: all eight are still tried and gameInit()
// still returns 0. The refused font leaves no line at all.
TEST_F(StartUp, RefusedSoundsAreReportedAndTheRestStillLoad) {
  auto& fake = fakeplatform::state();
  fake.soundLoadResult["fire"] = -1;
  fake.soundLoadResult["music"] = -3;
  fake.imageLoadResult["victor28pt"] = -1;  // ignored by the game
  EXPECT_EQ(gameInit(), 0);
  EXPECT_EQ(fake.soundLoads.size(), 8u);
  EXPECT_EQ(fake.log,
            (std::vector<std::string>{"** qeSndNew() fire failed", "** qeSndNew() music failed"}));
}

TEST_F(StartUp, StartZeroesTheContextNamesTheCameraAndShowsTheTitle) {
  // Leftover values that starting must wipe. The serial then reads 1 because the camera takes the
  // first number.
  gameContext.serial = 41;
  gameContext.frameTime = 9.0f;
  startGame();
  ASSERT_NE(gameContext.camera, nullptr);
  EXPECT_STREQ(gameContext.camera->name, "cam1");
  EXPECT_EQ(gameContext.serial, 1);
  EXPECT_EQ(gameContext.frameTime, 0.0f);
  ASSERT_NE(gameContext.currentState, nullptr);
  EXPECT_EQ(gameContext.currentState->objects, nullptr);
  EXPECT_EQ(fakeplatform::state().soundsPlayed, std::vector<std::string>{"music"});
  // Starting only sets GL state; nothing is drawn before the first frame.
  EXPECT_EQ(glrec::names(), (std::vector<std::string>{"glCullFace", "glEnable"}));
}

TEST_F(StartUp, FrameDeltaIsTheDifferenceOfTheStoredFloatTimes) {
  startGame();
  frameAt(0.25);
  EXPECT_EQ(gameContext.frameDelta, 0.25f);  // the first frame spans all time so far
  frameAt(0.75);
  EXPECT_EQ(gameContext.frameDelta, 0.5f);
  // Past 8192 s a float holds time only to about a millisecond.
  frameAt(10000.0);
  // Floats near 10000 lie 1/1024 apart, about 0.00098. 10000.0004 is less than half a gap away and
  // rounds back to 10000, so no time seems to pass.
  frameAt(10000.0004);
  EXPECT_EQ(gameContext.frameTime, 10000.0f);
  EXPECT_EQ(gameContext.frameDelta, 0.0f);
  // More than half a gap, so this rounds up to the next float and the delta is exactly one gap.
  frameAt(10000.0007);
  EXPECT_EQ(gameContext.frameDelta, 0.0009765625f);
}

TEST_F(StartUp, FrameAppliesTheSceneCameraThenTheBitmapCameraThenOutlineModes) {
  startGame();
  glrec::clear();
  frameAt(0.1);
  std::vector<std::string> names = glrec::names();
  // Gives the index of the first call with this name, or the list's length if there is none. A
  // missing call would thus look like the latest one, so the camera calls are counted before their
  // order is compared.
  auto position = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  ASSERT_EQ(glrec::count("glFrustum"), 1u);
  ASSERT_EQ(glrec::count("glOrtho"), 2u);  // the bitmap camera, then the title's text camera
  EXPECT_LT(position("glDepthFunc"), position("glFrustum"));
  EXPECT_LT(position("glFrustum"), position("glOrtho"));
  auto ortho = glrec::named("glOrtho")[0].args;
  // The bottom is 600 and the top 0, so y grows downwards from the window's upper left corner.
  EXPECT_EQ(ortho, (std::vector<double>{0, 800, 600, 0, -100, 100}));
  auto mode = glrec::named("glPolygonMode");
  ASSERT_GE(mode.size(), 1u);
  EXPECT_EQ(mode[0].args, (std::vector<double>{GL_FRONT, GL_LINE}));
  EXPECT_LT(position("glOrtho"), position("glPolygonMode"));
}

TEST_F(StartUp, ResetRestartsOnAFreshTitleOncePerPress) {
  startGame();
  frameAt(0.1);
  glrec::clear();
  hold(QeButtonReset);
  frameAt(0.2);
  EXPECT_EQ(glrec::count("glPolygonMode"), 0u) << "nothing is drawn in the reset frame";
  // The second "music" comes from the fresh start, which also numbers the camera from 1 again.
  EXPECT_EQ(fakeplatform::state().soundsPlayed, (std::vector<std::string>{"music", "music"}));
  EXPECT_STREQ(gameContext.camera->name, "cam1");
  EXPECT_NE(gameContext.currentState, nullptr);
  // Still held: the same press is not taken again.
  frameAt(0.3);
  frameAt(0.4);
  EXPECT_EQ(fakeplatform::state().soundsPlayed.size(), 2u);
  EXPECT_FLOAT_EQ(gameContext.frameDelta, 0.1f);
  // The first frame after a reset measured against time 0.
  hold(QeButtonReset, false);
  // The button must go up and down again, because the earlier press has already been used.
  hold(QeButtonReset);
  frameAt(0.5);
  frameAt(0.6);
  // The reset set the stored time back to 0, so this frame spans 0.6 s and not the 0.1 s since the
  // last one.
  EXPECT_FLOAT_EQ(gameContext.frameDelta, 0.6f);
  EXPECT_EQ(fakeplatform::state().soundsPlayed.size(), 3u);
}

TEST_F(StartUp, FailedAllocationsLeaveTheGameRunning) {
  gameInit();
  // The game is started by hand here, so the frame step has to be registered by hand too.
  qeObjAddFnc(frameStep);
  // Counted from this call: 1 is the next allocation. The camera is made first and the title
  // second, hence the 2 further down.
  engine::memory::failAllocation(1);  // the camera
  gameStart();
  EXPECT_EQ(gameContext.camera, nullptr);
  ASSERT_NE(gameContext.currentState, nullptr);
  frameAt(0.1);
  // Without a camera the frame still runs but sets no perspective.
  EXPECT_EQ(glrec::count("glFrustum"), 0u);

  // Tears down the first game before the second start replaces its context.
  gameStop();
  engine::memory::failAllocation(2);  // the title screen
  gameStart();
  EXPECT_NE(gameContext.camera, nullptr);
  EXPECT_EQ(gameContext.currentState, nullptr);
  EXPECT_EQ(fakeplatform::state().soundsPlayed.back(), "music");
  frameAt(0.2);  // updates and draws nothing, without crashing

  // Reset is handled even with no current state, so the player can recover from a failed start.
  hold(QeButtonReset);
  frameAt(0.3);
  EXPECT_NE(gameContext.currentState, nullptr) << "reset starts again";
}

// A do-nothing frame function used only to fill the engine's list.
int noFrame() { return 0; }

TEST_F(StartUp, GameMainSkipsTheGameWhenTheFrameStepCannotBeRegistered) {
  // Registers until the engine refuses, so that gameMain() finds no room for its own frame step.
  // It must then return 0 without starting the game or showing a frame.
  while (qeObjAddFnc(noFrame) != 0) {
  }
  EXPECT_EQ(gameMain(), 0);
  EXPECT_EQ(fakeplatform::state().presented, 0);
  EXPECT_EQ(gameContext.currentState, nullptr);
  EXPECT_TRUE(fakeplatform::state().soundsPlayed.empty());
}

TEST_F(StartUp, TheEngineRunsTheWholeGameAndEndsWithoutALeakLine) {
  const char* argv[] = {"vorlane", "--frames", "5", "--fixed-dt", "0.5", nullptr};
  // The count of 5 leaves out the closing null, and the cast is needed because the entry point
  // takes plain char pointers.
  EXPECT_EQ(qeEntryPoint(5, const_cast<char**>(argv), gameMain, QeInterfaceVersion), 0);
  auto& fake = fakeplatform::state();
  EXPECT_EQ(fake.presented, 5);
  // gameMain() has to tear the state down itself before the engine looks for leaks.
  EXPECT_EQ(gameContext.currentState, nullptr);
  for (const std::string& line : fake.log) EXPECT_EQ(line.find("leak"), std::string::npos) << line;
  EXPECT_FALSE(fake.started);
}

}  // namespace
