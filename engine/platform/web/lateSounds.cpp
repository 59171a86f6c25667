// The sounds the page writes after the program has started (page/page.js): on a first visit
// it draws the effects, starts the program on them, and writes the music once it is drawn.
// The page says whether some are still to come, and calls vorlaneSoundsCame once they are in
// the file system; the shared sound code does the rest (audio.cpp).
#include <emscripten.h>

#include "engine/platform/web/web.h"

namespace engine::platform {
namespace {

// clang-format off
// Whether the page is still drawing sounds; if so, it is told that the program waits for them,
// and calls vorlaneSoundsCame once they are written.
EM_JS(int, pageSoundsToCome, (), {
  if (!Module.soundsToCome) return 0;
  Module.soundsAwaited = true;
  return 1;
});
// clang-format on

}  // namespace

void backend::awaitPageSounds() {
  if (pageSoundsToCome() != 0) awaitLateSounds();
}

}  // namespace engine::platform

// The page's call once the sounds still to come are written (exported by the build).
extern "C" void vorlaneSoundsCame() { engine::platform::backend::lateSoundsCame(); }
