// Whether a game is being played: its frames shown and running, and a control used lately (or
// held), or a replay playing. The engine knows no game's screens, so a title nobody touches
// counts as not played, and one reached after a game counts as played until its controls
// have been idle a while.
#include "engine/core/Core.h"
#include "engine/core/controls.h"

namespace engine::playing {
namespace {

// How long a game counts as played with no control used: longer than a player's lull in a
// game, short enough that a game left on its title soon lets the screen sleep.
constexpr double IdleSeconds = 60.0;

}  // namespace

void noteControlUsed() {
  core.controlUsed = true;
  core.controlUsedAt = platform::now();
}

void follow() {
  if (controls::anyHeld()) noteControlUsed();
  const bool recently = core.controlUsed && platform::now() - core.controlUsedAt < IdleSeconds;
  const bool playing =
      core.visible && !core.paused && !core.quit && (recently || core.source.replaying());
  if (playing == core.playing) return;
  core.playing = playing;
  platform::showPlaying(playing);
}

void end() {
  if (core.playing) platform::showPlaying(false);
  core.playing = false;
}

}  // namespace engine::playing
