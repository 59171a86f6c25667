// The pads as SDL's browser joystick learns of them. It takes a pad's state from the moment the
// browser shows it, and from then on reports only what changes; a desktop's joystick instead
// reports the whole pad when it is opened. Two things would be lost that way: the press that
// made the browser show the pad (a browser shows a pad only once one of its buttons is pressed
// while the page is open, so a player's first press of Start would not start the game), and
// where the stick rests (SDL takes the first value it hears of an axis for its resting place,
// so the stick's first push after plugging in would not turn the ship). So SDL is told of each
// pad as of one it knows nothing of yet: no button held, its axes and its time unknown. Opening
// the pad, SDL then reads it whole, as on the desktop, and hears of the held buttons and of
// where the stick is. The shared pads.cpp does the rest.
#include <emscripten.h>

#include "engine/platform/web/web.h"

namespace engine::platform {
namespace {

// A pad as SDL is told of it: its name, place and layout, and nothing read from it yet. The
// browser announces a pad by an event, which is seen here before SDL sees it (listeners run in
// the order they were added), and SDL's start reads the pads shown already, which it does while
// navigator.getGamepads gives such pads in place of the browser's own.
// clang-format off
EM_JS(void, beginPadStart, (), {
  function unread(pad) {
    return {
      id: pad.id, index: pad.index, mapping: pad.mapping, connected: pad.connected,
      timestamp: NaN,
      axes: Array.from(pad.axes, function() { return NaN; }),
      buttons: Array.from(pad.buttons, function() {
        return { pressed: false, touched: false, value: 0 };
      })
    };
  }
  if (!Module.vorlanePadsUnread) {
    Module.vorlanePadsUnread = true;
    window.addEventListener("gamepadconnected", function(event) {
      if (event.gamepad) Object.defineProperty(event, "gamepad", { value: unread(event.gamepad) });
    });
  }
  if (!navigator.getGamepads) return;
  var own = Object.getOwnPropertyDescriptor(navigator, "getGamepads");
  var browsers = navigator.getGamepads;
  Module.vorlanePadsRestore = function() {
    if (own) {
      Object.defineProperty(navigator, "getGamepads", own);
    } else {
      delete navigator.getGamepads;
    }
  };
  Object.defineProperty(navigator, "getGamepads", {
    configurable: true, writable: true,
    value: function() {
      return Array.from(browsers.call(navigator), function(pad) {
        return pad ? unread(pad) : pad;
      });
    }
  });
});

EM_JS(void, endPadStart, (), {
  if (Module.vorlanePadsRestore) Module.vorlanePadsRestore();
  Module.vorlanePadsRestore = null;
});
// clang-format on

}  // namespace

void backend::startGamepads() {
  beginPadStart();
  startPads();
  endPadStart();
}

}  // namespace engine::platform
