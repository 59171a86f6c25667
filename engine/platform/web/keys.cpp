// The keys, the page's focus and whether it is seen, from the page's own events. Keys are read
// by where they are on the keyboard (KeyboardEvent.code), as the desktop reads them; the ones
// the game uses never reach the page, so arrows and Space do not scroll it and F11 is the
// game's full screen.
#include <emscripten/html5.h>

#include <bitset>
#include <cstring>

#include "engine/platform.h"
#include "engine/platform/web/web.h"

namespace engine::platform {
namespace {

struct KeyCode {
  const char* code;
  Key key;
};

constexpr KeyCode KeyCodes[] = {
    {"ArrowUp", Key::Up},       {"ArrowDown", Key::Down}, {"ArrowLeft", Key::Left},
    {"ArrowRight", Key::Right}, {"Space", Key::Space},    {"KeyR", Key::R},
    {"KeyP", Key::P},           {"KeyM", Key::M},         {"Pause", Key::Pause},
    {"Escape", Key::Escape},    {"F11", Key::F11},
};

std::bitset<KeyCount> held;

bool keyOf(const EmscriptenKeyboardEvent& event, Key& key) {
  // With Ctrl, Alt or the command key a key is the browser's (Ctrl-R reloads the page).
  if (event.ctrlKey || event.altKey || event.metaKey) return false;
  for (const KeyCode& entry : KeyCodes) {
    if (std::strcmp(event.code, entry.code) == 0) {
      key = entry.key;
      return true;
    }
  }
  return false;
}

void change(Key key, bool down) {
  const auto index = static_cast<size_t>(key);
  if (held[index] == down) return;
  held[index] = down;
  Event event{down ? Event::Kind::KeyDown : Event::Kind::KeyUp};
  event.key = key;
  backend::report(event);
}

void releaseAll() {
  for (int i = 0; i < KeyCount; ++i) change(static_cast<Key>(i), false);
}

EM_BOOL keyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  Key key = Key::Up;
  if (!keyOf(*event, key)) return EM_FALSE;
  // A held key's repeats are no new presses, but they are the game's, not the page's.
  if (!event->repeat) change(key, true);
  return EM_TRUE;
}

EM_BOOL keyUp(int, const EmscriptenKeyboardEvent* event, void*) {
  Key key = Key::Up;
  if (!keyOf(*event, key)) return EM_FALSE;
  change(key, false);
  return EM_TRUE;
}

EM_BOOL focused(int type, const EmscriptenFocusEvent*, void*) {
  if (type == EMSCRIPTEN_EVENT_BLUR) {
    // A key let go over another window never comes up here.
    releaseAll();
    backend::report(Event{Event::Kind::FocusLost});
  } else {
    backend::report(Event{Event::Kind::FocusGained});
  }
  return EM_FALSE;
}

EM_BOOL visibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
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
  held.reset();
  listen(true);
  if (pageHasFocus()) report(Event{Event::Kind::FocusGained});
  EmscriptenVisibilityChangeEvent status{};
  if (emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.hidden) {
    report(Event{Event::Kind::WindowHidden});
  }
}

void backend::stopKeys() {
  listen(false);
  held.reset();
}

}  // namespace engine::platform
