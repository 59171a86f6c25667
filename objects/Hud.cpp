#include "objects/Hud.h"

#include "engine/gl.h"
#include "game/GameContext.h"
#include "game/gameMain.h"
#include "states/PlayState.h"
#include "text/drawText.h"

namespace {

struct FrameRect {
  float x0, y0, x1, y1;
};

// Everything of the window outside the playfield, then the playfield's outline.
constexpr FrameRect FrameStrips[4] = {
    {0, 0, WindowWidth, PlayfieldTop},                             // top bar
    {0, PlayfieldTop, PlayfieldLeft, PlayfieldBottom},             // left strip
    {PlayfieldRight, PlayfieldTop, WindowWidth, PlayfieldBottom},  // right strip
    {0, PlayfieldBottom, WindowWidth, WindowHeight},               // bottom strip
};
constexpr FrameRect PlayfieldOutline = {PlayfieldLeft, PlayfieldTop, PlayfieldRight,
                                        PlayfieldBottom};
constexpr unsigned char FrameGrey = 17;

// The top bar's texts, in the 2D camera's units.
constexpr float BarTextSize = 1.0f / 12.0f;
constexpr float BarTextY = 1.0f / 120.0f;
constexpr float ScoreLabelX = 0.05f;
constexpr float ScoreX = 0.2f;
constexpr float LivesLabelX = 0.66f;
constexpr float LivesX = 0.8f;
constexpr float WaveX = 0.48f;  // no label: it stands between the score and the lives
constexpr uint32_t White = 0xFFFFFFFF;

void drawBarText(const char* text, float x) {
  drawText(gameFont, text, BarTextSize, x, BarTextY, White, 0.0f);
}

}  // namespace

Hud::Hud() {
  if (spawn() != 0) return;
  // The play state is current while its enter runs, and only the play state makes a HUD.
  playState = static_cast<PlayState*>(gameContext.currentState);
}

void Hud::drawRect(float x0, float y0, float x1, float y1) {
  glBegin(GL_QUADS);
  glVertex2f(x0, y0);
  glVertex2f(x0, y1);
  glVertex2f(x1, y1);
  glVertex2f(x1, y0);
  glEnd();
}

HudValues Hud::shown() const {
  if (!playState) return finalValues;
  return {playState->score, playState->lives, playState->wave};
}

void Hud::keepFinalValues(const PlayState& state) {
  for (GameObject* object = state.objects; object; object = object->next) {
    if (object->typeId() != ObjectTypeHud) continue;
    Hud* hud = static_cast<Hud*>(object);
    if (hud->playState != &state) continue;
    hud->finalValues = hud->shown();
    hud->playState = nullptr;
  }
}

int Hud::draw() {
  glPolygonMode(GL_FRONT, GL_FILL);
  glColor3ub(FrameGrey, FrameGrey, FrameGrey);
  for (const FrameRect& r : FrameStrips) drawRect(r.x0, r.y0, r.x1, r.y1);
  glPolygonMode(GL_FRONT, GL_LINE);
  glColor3ub(255, 255, 255);
  drawRect(PlayfieldOutline.x0, PlayfieldOutline.y0, PlayfieldOutline.x1, PlayfieldOutline.y1);
  // The 2D camera stays on: nothing is drawn after the HUD.
  qefnSysCam2D();
  HudValues values = shown();
  char score[7];
  char lives[4];
  char wave[3];
  drawBarText("SCORE: ", ScoreLabelX);
  formatNumber(score, sizeof score, static_cast<uint32_t>(values.score), true);
  drawBarText(score, ScoreX);
  drawBarText("LIVES: ", LivesLabelX);
  formatNumber(lives, sizeof lives, static_cast<uint32_t>(values.lives), false);
  drawBarText(lives, LivesX);
  formatNumber(wave, sizeof wave, static_cast<uint32_t>(values.wave), false);
  drawBarText(wave, WaveX);
  return 0;
}
