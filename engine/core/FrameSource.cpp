// The frame sources. A replay's frames carry their own times, so it is the only source that
// waits for a frame by itself; the clock's frames are paced by the loop after presenting.
#include "engine/core/FrameSource.h"

#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform.h"

namespace engine {

namespace {

// A replay's wait for its next frame is taken in steps this long, so Esc and P still answer.
constexpr double ReplayWaitStepSeconds = 0.05;
// The step the game sees after a stop when no frame came before it.
constexpr double FirstStepSeconds = 1.0 / 60.0;
// The longest step a live frame hands the game: a quarter of a second, fifteen frames at
// 60 Hz, longer than any frame a busy machine draws, far shorter than a rock takes to cross
// the field.
constexpr double LongestLiveStepSeconds = 0.25;

}  // namespace

void FrameSource::play(replay::Recording recording, bool unpaced, bool thenPlay) {
  kind_ = Kind::Replay;
  replay_ = std::move(recording);
  replayAt_ = replay_.firstFrame;
  unpaced_ = unpaced;
  thenPlay_ = thenPlay;
}

void FrameSource::startClock(double now, double fixedStep) {
  origin_ = now;
  fixedStep_ = fixedStep;
  if (kind_ != Kind::Replay) kind_ = clockKind();
}

FrameSource::Turn FrameSource::turn() {
  if (kind_ == Kind::Replay && replayAt_ >= replay_.framesEnd) {
    if (!thenPlay_) return Turn::End;
    goLive();
  }
  if (kind_ != Kind::Replay || unpaced_) return Turn::Frame;
  const double due = origin_ + replay_.frameAt(replayAt_).time;
  const double now = platform::now();
  if (due > now + ReplayWaitStepSeconds) {
    platform::sleepUntil(now + ReplayWaitStepSeconds);
    return Turn::Wait;
  }
  platform::sleepUntil(due);
  return Turn::Frame;
}

double FrameSource::nextFrame(long frame) {
  double time = 0.0;
  if (kind_ == Kind::Replay) {
    const replay::Frame played = replay_.frameAt(replayAt_);
    for (size_t i = 0; i < played.changeCount; ++i) input::replayChange(played.change(i));
    replayAt_ = played.next;
    time = played.time;
  } else {
    input::applyScript(frame);
    time = kind_ == Kind::FixedStep ? static_cast<double>(frame) * fixedStep_ : clockTime();
  }
  lastStep_ = time - lastTime_;
  lastTime_ = time;
  return time;
}

// A live frame long after the one before follows a stop of the whole process (SIGSTOP, a
// laptop's lid, a debugger, a stalled machine), and no game can take such a step: rocks
// flying in from outside would jump past the field without ever entering it. The game's clock
// stood still meanwhile, as for a hidden window, and the game sees the step of the frame
// before, which also keeps every step a replay can hold.
double FrameSource::clockTime() {
  const double time = platform::now() - origin_;
  if (time - lastTime_ <= LongestLiveStepSeconds) return time;
  const double step = lastStep_ > 0.0 ? lastStep_ : FirstStepSeconds;
  holdClock(time - lastTime_ - step);
  return lastTime_ + step;
}

bool FrameSource::playedOut() const {
  return kind_ == Kind::Replay && !thenPlay_ && replayAt_ >= replay_.framesEnd;
}

// The replay has run out and the game goes on live, from the replay's last moment.
void FrameSource::goLive() {
  kind_ = clockKind();
  origin_ = platform::now() - replay_.lastTime;
  // The live game plays on from the clock alone.
  replay_.bytes = std::vector<unsigned char>();
  // The recorded player's hands come off the buttons; the live player's count from now.
  input::releaseAll(ButtonSource::Keyboard);
  input::releaseAll(ButtonSource::Pad);
  input::releaseAll(ButtonSource::Script);
}

}  // namespace engine
