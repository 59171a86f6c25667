/*
 * Sets the engine up once, hands it frameStep to run, and tears down when its loop returns.
 * gameStart and gameStop bracket one run of the game; a reset calls both within a single frame,
 * while the sounds and font texture loaded by gameInit stay. What a run shares between frames
 * lives in gameContext.
 */
#include "game/gameMain.h"

#include <cstdlib>
#include <ctime>

#include "engine/gl.h"
#include "engine/qe.h"
#include "game/GameContext.h"
#include "game/SceneCamera.h"
#include "game/buttons.h"
#include "game/soundTable.h"
#include "states/TitleState.h"
#include "text/BitmapFont.h"

int gameMain() {
  if (gameInit() >= 0 && qeObjAddFnc(frameStep) != 0) {
    gameStart();
    qeForever();
  }
  // Also reached when set-up fails; the null checks in gameStop cover a run that never started.
  gameStop();
  qefnCheckForCleanExit();
  return 0;
}

int gameInit() {
  qeWindowTitle("Vorlane Homage - by Quillon");
  qeOptionTurnOff(QeOptionLighting);
  qeOptionTurnOff(QeOptionMousePointer);
  qeOptionTurnOff(QeOptionFpsInTitle);
  qeWindowSize(WindowWidth, WindowHeight);
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // A sound that fails to load is only reported, and the game starts without it.
  for (const SoundDef* sound = soundTable; sound->name; ++sound) {
    if (qeSndNew(sound->name, sound->flags, sound->reserved, sound->path) < 0) {
      qePrintf("** qeSndNew() %s failed\n", sound->name);
    }
  }
  qeImgNew(gameFont.textureName, 0, gameFont.texturePath);
  return 0;
}

int gameStart() {
  // Overwrites the pointers without freeing anything, so a restart must call gameStop first. The
  // serial returns to 0 as well.
  gameContext = GameContext{};
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  gameContext.camera = new SceneCamera();
  if (TitleState* title = new TitleState()) switchState(title, false);
  qeSndPlay("music");
  return 0;
}

void gameStop() {
  if (gameContext.camera) {
    qe::operator delete(gameContext.camera);
    gameContext.camera = nullptr;
  }
  if (gameContext.currentState) gameContext.currentState->destroy(false);
}

int frameStep() {
  if (buttonPressed(ButtonId::Reset)) {
    gameStop();
    gameStart();
    return 0;
  }
  // Keeps the previous time for the subtraction below: 2.00 then 2.02 gives 0.02.
  gameContext.frameDelta = gameContext.frameTime;
  gameContext.frameTime = static_cast<float>(qeTimeFrame());
  gameContext.frameDelta = gameContext.frameTime - gameContext.frameDelta;
  if (gameContext.currentState) gameContext.currentState->update();
  if (gameContext.camera) gameContext.camera->apply();
  qefnSysCamBitmap();
  // Front faces are drawn as outlines, back faces not at all.
  glPolygonMode(GL_FRONT, GL_LINE);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  if (gameContext.currentState) gameContext.currentState->draw();
  return 0;
}
