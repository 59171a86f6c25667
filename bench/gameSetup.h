// Getting the real game into the situations the benchmarks measure: the title screen, the
// start of a game, and a crowded playfield whose objects are laid out so that none of them
// hits another, so a frame can be run again and again on the same list.
#pragma once

#include <cstdint>

class PlayState;

namespace bench {

constexpr double FrameSeconds = 1.0 / 60.0;

// The engine time of the last frame run. A frame run at it again lasts no time at all: nothing
// moves, nothing ages, and each such frame does the work of the one before.
double lastFrameTime();

// A fresh engine core and game on the null stand-ins, on the title screen.
void startOnTitle();
// From the title screen into a game: Start held for one frame. Returns the play state.
PlayState* startPlaying(unsigned seed);
// Frees the game's objects, states and camera.
void endGame();

struct Crowd {
  int rocks = 0;
  int shots = 0;
  bool ship = true;
};

// The crowd that makes `liveObjects` objects in all, counting the HUD and the ship: about one
// in seven a shot, the rest rocks of the three sizes in turn.
Crowd crowdOf(int liveObjects, bool ship = true);

// Replaces the play state's rocks (and, without a ship in the crowd, the ship) by the crowd,
// spread over the whole playfield with wrapping on, some across the seams, moving as they
// would this frame. Every rock stays clear of the ship and every shot clear of every rock,
// across the seams too, so no pair can hit; boxes still overlap for some pairs near misses.
// Returns false if a shot found no clear place.
bool layOutCrowd(PlayState& play, const Crowd& crowd, uint32_t seed);

// Objects in the current state's list, and how many of them are dead.
int listedObjects();
int deadObjects();

// Pairs of listed objects whose kinds can touch (rock and shot, ship and rock) and, of
// those, the pairs whose swept boxes overlap with the seam rule applied: the pairs the
// narrow phase runs on.
struct PairCensus {
  long pairs = 0;
  long candidates = 0;
  long boxOverlaps = 0;
};
PairCensus censusOfPairs();

}  // namespace bench
