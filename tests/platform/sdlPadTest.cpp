// The pads' half of the platform backend, against SDL's virtual joystick: plugging in, the
// controls reported as events, unplugging, and SDL's quit request. Needs
// neither a display nor a real pad.
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/platform.h"
#include "engine/platform/backend.h"

namespace {

using engine::platform::Event;
using engine::platform::PadControl;

class SdlPad : public ::testing::Test {
 protected:
  void SetUp() override {
    // Joysticks up first, so a virtual pad can be plugged in before the backend starts.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  }
  void TearDown() override {
    engine::platform::backend::stopPads();
    unplug();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  void plugIn() {
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index_, 0) << SDL_GetError();
    // Our own handle, to move the virtual controls.
    joystick_ = SDL_JoystickOpen(index_);
    ASSERT_NE(joystick_, nullptr) << SDL_GetError();
  }
  void unplug() {
    if (joystick_ == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
  }
  void press(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
  }
  void stick(Sint16 x) { SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, x); }

  // Reads the backend's events, as the engine's core does once a frame, and keeps what they
  // say of each control. Returns false when one of them asked to quit.
  bool pump() {
    std::vector<Event> events;
    engine::platform::pollEvents(events);
    bool quit = false;
    for (const Event& event : events) {
      if (event.kind == Event::Kind::Quit) quit = true;
      if (event.kind != Event::Kind::PadDown && event.kind != Event::Kind::PadUp) continue;
      const bool down = event.kind == Event::Kind::PadDown;
      EXPECT_NE(held_[event.control], down) << "an event that changes nothing";
      held_[event.control] = down;
    }
    return !quit;
  }
  bool held(PadControl control) { return held_[control]; }

  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
  std::map<PadControl, bool> held_;
};

TEST_F(SdlPad, ItsControlsAreHeldUntilItIsUnplugged) {
  engine::platform::backend::startPads();
  plugIn();
  EXPECT_TRUE(pump());
  const struct {
    SDL_GameControllerButton control;
    PadControl reported;
  } buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, PadControl::South},
      {SDL_CONTROLLER_BUTTON_B, PadControl::East},
      {SDL_CONTROLLER_BUTTON_START, PadControl::Start},
      {SDL_CONTROLLER_BUTTON_BACK, PadControl::Back},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadControl::DpadLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadControl::DpadRight},
  };
  for (const auto& b : buttons) {
    press(b.control, true);
    pump();
    EXPECT_TRUE(held(b.reported)) << b.control;
    press(b.control, false);
    pump();
    EXPECT_FALSE(held(b.reported)) << b.control;
  }
  // The stick, full left, then back into its dead zone, then to the centre.
  const struct {
    Sint16 x;
    bool left;
  } sticks[] = {{-30000, true}, {-15000, true}, {-5000, false}, {32767, false}};
  for (const auto& s : sticks) {
    stick(s.x);
    pump();
    EXPECT_EQ(held(PadControl::StickLeft), s.left) << s.x;
  }
  EXPECT_TRUE(held(PadControl::StickRight));
  press(SDL_CONTROLLER_BUTTON_A, true);
  pump();
  ASSERT_TRUE(held(PadControl::South));
  unplug();
  pump();
  EXPECT_FALSE(held(PadControl::South));
  EXPECT_FALSE(held(PadControl::StickRight));
}

TEST_F(SdlPad, APadPluggedInBeforeTheStartCountsWithWhatItHolds) {
  plugIn();
  press(SDL_CONTROLLER_BUTTON_B, true);
  SDL_JoystickUpdate();
  engine::platform::backend::startPads();
  pump();
  EXPECT_TRUE(held(PadControl::East));
  engine::platform::backend::stopPads();
  pump();
  EXPECT_FALSE(held(PadControl::East)) << "stopping lets go";
}

TEST_F(SdlPad, AQuitRequestEndsThePumpOnce) {
  engine::platform::backend::startPads();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
  EXPECT_FALSE(pump());
  EXPECT_TRUE(pump());
}

}  // namespace
