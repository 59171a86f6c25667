// The keys, the page's focus and whether it is seen, from the page's own events; a lost focus
// lets go of the keys and the touch controls held, a hidden page of the touch controls. Keys
// are read
// by where they are on the keyboard (KeyboardEvent.code), as the desktop reads them; the ones
// the game uses never reach the page, so arrows and Space do not scroll it and F11 is the
// game's full screen.
#include "engine/platform/keys.h"

#include <emscripten/html5.h>

#include <cstring>

#include "engine/platform.h"
#include "engine/platform/web/web.h"

namespace engine::platform {
namespace {

// Each key by where it is on the keyboard.
constexpr backend::KeyRow<const char*> KeyCodes[] = {
    {"ArrowUp", Key::Up},       {"ArrowDown", Key::Down}, {"ArrowLeft", Key::Left},
    {"ArrowRight", Key::Right}, {"Space", Key::Space},    {"KeyR", Key::R},
    {"KeyP", Key::P},           {"KeyM", Key::M},         {"Pause", Key::Pause},
    {"Escape", Key::Escape},    {"F11", Key::F11},
};
static_assert(backend::keysIn(KeyCodes) == backend::EveryKey,
              "a key has no row in the KeyboardEvent.code table");

bool sameCode(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool keyOf(const EmscriptenKeyboardEvent& event, Key& key) {
  // With Ctrl, Alt or the command key a key is the browser's (Ctrl-R reloads the page).
  if (event.ctrlKey || event.altKey || event.metaKey) return false;
  return backend::keyOf(KeyCodes, static_cast<const char*>(event.code), sameCode, key);
}

EM_BOOL keyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  Key key = Key::Up;
  if (!keyOf(*event, key)) return EM_FALSE;
  // A held key's repeats are no new presses, but they are the game's, not the page's.
  if (!event->repeat) backend::pressKey(key);
  return EM_TRUE;
}

EM_BOOL keyUp(int, const EmscriptenKeyboardEvent* event, void*) {
  Key key = Key::Up;
  if (!keyOf(*event, key)) return EM_FALSE;
  backend::releaseKey(key);
  return EM_TRUE;
}

EM_BOOL focused(int type, const EmscriptenFocusEvent*, void*) {
  if (type == EMSCRIPTEN_EVENT_BLUR) {
    // A key let go over another window never comes up here, nor a finger lifted there.
    backend::releaseAllKeys();
    backend::releaseAllTouches();
    backend::report(Event{Event::Kind::FocusLost});
  } else {
    backend::report(Event{Event::Kind::FocusGained});
  }
  return EM_FALSE;
}

EM_BOOL visibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  // A phone's page is hidden as another app comes over it, with fingers still on the glass.
  if (event->hidden) backend::releaseAllTouches();
  backend::report(Event{event->hidden ? Event::Kind::WindowHidden : Event::Kind::WindowShown});
  return EM_FALSE;
}

// clang-format off
EM_JS(int, pageHasFocus, (), { return document.hasFocus() ? 1 : 0; });
// clang-format on

void listen(bool on) {
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(window, nullptr, EM_TRUE, on ? keyDown : nullptr);
  emscripten_set_keyup_callback(window, nullptr, EM_TRUE, on ? keyUp : nullptr);
  emscripten_set_blur_callback(window, nullptr, EM_TRUE, on ? focused : nullptr);
  emscripten_set_focus_callback(window, nullptr, EM_TRUE, on ? focused : nullptr);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, on ? visibility : nullptr);
}

}  // namespace

void backend::startKeys() {
  listen(true);
  if (pageHasFocus()) report(Event{Event::Kind::FocusGained});
  EmscriptenVisibilityChangeEvent status{};
  if (emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.hidden) {
    report(Event{Event::Kind::WindowHidden});
  }
}

void backend::stopKeys() {
  listen(false);
  releaseAllKeys();
}

}  // namespace engine::platform
