// The game's sounds, each drawn from nothing but code. Levels are set by the caller.
#pragma once

#include "synth.h"

namespace soundgen {

Samples fireSound();
Samples explodeSound();
Samples spawnSound();
Samples dieSound();
Samples gameStartSound();
Samples gameOverSound();
// A whole number of loop lengths sounds seamless: the last sample runs into the first.
Samples musicLoop();

}  // namespace soundgen
