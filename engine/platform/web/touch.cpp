// The touch screen's controls, as the page reports them. The page draws the controls and
// follows each finger (page/touch.js), and calls vorlaneTouch as a control gains its first
// finger and loses its last. This keeps which controls are down, so that each press and each
// release reaches the core once, and lets go of them all when the page loses the focus or is
// hidden, as the keys are let go. It knows nothing of where the controls are.
#include <array>
#include <cstddef>
#include <iterator>

#include "engine/platform.h"
#include "engine/platform/web/web.h"

namespace engine::platform {
namespace {

// The controls by the numbers the page sends, which touch.js lists in this order.
constexpr TouchControl PageControls[] = {
    TouchControl::LeftArrow,   TouchControl::RightArrow,  TouchControl::UpArrow,
    TouchControl::RoundButton, TouchControl::PauseButton, TouchControl::Picture,
};
static_assert(std::size(PageControls) == TouchControlCount,
              "a touch control has no number the page can send");

std::array<bool, TouchControlCount> held{};
bool listening = false;

void setHeld(TouchControl control, bool down) {
  bool& flag = held[static_cast<size_t>(control)];
  if (flag == down) return;
  flag = down;
  Event event{down ? Event::Kind::TouchDown : Event::Kind::TouchUp};
  event.touch = control;
  backend::report(event);
}

}  // namespace

void backend::startTouch() { listening = true; }

void backend::stopTouch() {
  releaseAllTouches();
  listening = false;
}

void backend::releaseAllTouches() {
  for (const TouchControl control : PageControls) setHeld(control, false);
}

void backend::touchFromPage(int control, bool down) {
  // A number the page has no control for is ignored, as is anything before the start or
  // after the stop.
  if (!listening || control < 0 || control >= TouchControlCount) return;
  setHeld(PageControls[static_cast<size_t>(control)], down);
}

}  // namespace engine::platform

// The page's one way in (exported by the build): `control` by its number above, `down`
// whether a finger is on it now.
extern "C" void vorlaneTouch(int control, int down) {
  engine::platform::backend::touchFromPage(control, down != 0);
}
