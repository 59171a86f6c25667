#include "game/gameMain.h"

#include <cstdlib>
#include <ctime>

#include "engine/gl.h"
#include "engine/qe.h"
#include "game/GameContext.h"
#include "game/SceneCamera.h"
#include "game/buttons.h"
#include "states/TitleState.h"
#include "text/BitmapFont.h"

const SoundDef soundTable[] = {
    {"fire", 0x10, 0, "../snd/vorlaneFire.wav"},
    {"explode", 0x20, 0, "../snd/vorlaneExplode.wav"},
    {"spawn", 0x40, 0, "../snd/vorlaneSpawn.wav"},
    {"die", 0x80, 0, "../snd/vorlaneDie.wav"},
    {"gamestart", 0x100, 0, "../snd/vorlaneGameStart.wav"},
    {"gameover", 0x100, 0, "../snd/vorlaneGameOver.wav"},
    {"music", 0x100200, 0, "../snd/vorlaneSolariumSuspende.wav"},
    {"stop all", 0x800000, 0, "stopall"},
    {nullptr, 0, 0, nullptr},
};

int gameMain() {
  if (gameInit() >= 0 && qeObjAddFnc(frameStep) != 0) {
    gameStart();
    qeForever();
  }
  gameStop();
  qefnCheckForCleanExit();
  return 0;
}

int gameInit() {
  qeWindowTitle("Vorlane Homage - by Quillon");
  qeOptionTurnOff(2);
  qeOptionTurnOff(0x200000);
  qeOptionTurnOff(0x100000);
  qeWindowSize(800, 600);
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  for (const SoundDef* sound = soundTable; sound->name; ++sound) {
    if (qeSndNew(sound->name, sound->flags, sound->reserved, sound->path) < 0) {
      qePrintf("** qeSndNew() %s failed\n", sound->name);
    }
  }
  qeImgNew(gameFont.textureName, 0, gameFont.texturePath);
  return 0;
}

int gameStart() {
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
  gameContext.frameDelta = gameContext.frameTime;
  gameContext.frameTime = static_cast<float>(qeTimeFrame());
  gameContext.frameDelta = gameContext.frameTime - gameContext.frameDelta;
  if (gameContext.currentState) gameContext.currentState->update();
  if (gameContext.camera) gameContext.camera->apply();
  qefnSysCamBitmap();
  glPolygonMode(GL_FRONT, GL_LINE);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  if (gameContext.currentState) gameContext.currentState->draw();
  return 0;
}
