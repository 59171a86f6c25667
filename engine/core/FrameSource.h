// Where the next frame's time and button changes come from: the clock, a fixed step, or a
// replay. The loop asks it once a turn and runs the frame it is given; it knows nothing of
// windows or drawing.
#pragma once

#include <cstddef>
#include <string>

#include "engine/core/replay.h"

namespace engine {

class FrameSource {
 public:
  enum class Kind {
    Clock,      // the time since the game's clock started, paced by the loop; the --press
                // script holds its buttons
    FixedStep,  // --fixed-dt: the frame's number times the step, as fast as frames draw;
                // the script holds its buttons
    Replay,     // a replay's own times and buttons, at its pace or (--unpaced) as fast as
                // frames draw; with --then-play the clock takes over where it ends
  };
  // What the loop's turn does.
  enum class Turn {
    Frame,  // runs the next frame
    Wait,   // nothing yet: a replay's frame is not due, and the events are read again first
    End,    // the replay has run out and the run ends
  };

  // A replay plays instead of the player (read before the window opens).
  void play(replay::Recording recording, bool unpaced, bool thenPlay);
  // The game's clock starts as the window opens, before the game sets itself up. Frames come
  // from it, or with a step above 0 from the fixed step (a replay's, once it has run out).
  void startClock(double now, double fixedStep);
  // The game's clock stood still this long (paused, or the window hidden).
  void holdClock(double seconds) { origin_ += seconds; }

  Kind kind() const { return kind_; }
  bool replaying() const { return kind_ == Kind::Replay; }
  // The version the replay being played was recorded by.
  const std::string& recordedBy() const { return replay_.program; }

  // Whether a frame runs this turn. A replay at its pace waits for its frame's moment; one
  // that has run out ends the run, or hands over to the clock.
  Turn turn();
  // The time of drawn frame `frame` (counting from 1), its button changes made.
  double nextFrame(long frame);
  // The frame just run was the replay's last and the run ends with it.
  bool playedOut() const;

 private:
  Kind clockKind() const { return fixedStep_ > 0.0 ? Kind::FixedStep : Kind::Clock; }
  void goLive();
  double clockTime();

  Kind kind_ = Kind::Clock;
  double fixedStep_ = 0.0;
  double origin_ = 0.0;  // when the game's clock read 0, on the platform's clock
  bool unpaced_ = false;
  bool thenPlay_ = false;
  replay::Recording replay_;
  size_t replayAt_ = 0;  // where the next of its frames begins in its bytes
  // The game's time of the last frame, and its step from the one before.
  double lastTime_ = 0.0;
  double lastStep_ = 0.0;
};

}  // namespace engine
