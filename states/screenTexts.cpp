/*
 * One camera switch serves the whole batch of texts and is not undone here.
 */
#include "states/screenTexts.h"

#include "engine/qe.h"
#include "text/drawText.h"

void drawScreenTexts(const ScreenText* texts, int count) {
  qefnSysCam2D();
  for (int i = 0; i < count; ++i) {
    drawText(gameFont, texts[i].text, texts[i].size, texts[i].x, texts[i].y, 0xFFFFFFFF, 0.0f);
  }
}
