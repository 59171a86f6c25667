#include "objects/Hud.h"

#include "engine/gl.h"
#include "game/GameContext.h"
#include "states/PlayState.h"

namespace {

struct FrameRect {
  float x0, y0, x1, y1;
};

// Everything of the window outside the playfield, then the playfield's outline.
constexpr FrameRect FrameStrips[4] = {
    {0, 0, 800, PlayfieldTop},                                   // top bar
    {0, PlayfieldTop, PlayfieldLeft, PlayfieldBottom},           // left strip
    {PlayfieldRight, PlayfieldTop, 800, PlayfieldBottom},        // right strip
    {0, PlayfieldBottom, 800, 600},                              // bottom strip
};
constexpr FrameRect PlayfieldOutline = {PlayfieldLeft, PlayfieldTop, PlayfieldRight,
                                        PlayfieldBottom};
constexpr unsigned char FrameGrey = 17;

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
  qefnSysCam2D();
  return 0;
}
