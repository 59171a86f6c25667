// The whole frame step (the engine's frame start, the game's update, collision pass and
// drawing into GL that does nothing), and the heap allocations frames make.
#include <benchmark/benchmark.h>

#include <ctime>

#include "allocCounter.h"
#include "engine/core/engine.h"
#include "engine/qe.h"
#include "game/GameContext.h"
#include "gameSetup.h"
#include "objects/GameObject.h"
#include "states/PlayState.h"

namespace {

using benchmark::Counter;

constexpr uint32_t LayoutSeed = 11;
constexpr int LateWaveObjects = 300;

// Allocations made from here on, per iteration of the benchmark.
class AllocationTally {
 public:
  AllocationTally() : heap_(bench::heapAllocations()), game_(engine::memory::allocationCount()) {}
  void report(benchmark::State& state) const {
    state.counters["heap_allocs"] =
        Counter(static_cast<double>(bench::heapAllocations() - heap_), Counter::kAvgIterations);
    state.counters["qe_allocs"] = Counter(
        static_cast<double>(engine::memory::allocationCount() - game_), Counter::kAvgIterations);
  }

 private:
  long heap_;
  long game_;
};

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU time per frame as a percentage of a 60 Hz frame's 16.7 ms, timed around the loop.
class BudgetTally {
 public:
  BudgetTally() : start_(processCpuSeconds()) {}
  void report(benchmark::State& state) const {
    double perFrame = (processCpuSeconds() - start_) / static_cast<double>(state.iterations());
    state.counters["pct_of_16.7ms"] = perFrame * 60.0 * 100.0;
    if (gameContext.currentState) {
      state.counters["objects"] = static_cast<double>(bench::listedObjects());
    }
  }

 private:
  double start_;
};

// Runs the same frozen frame over and over: a frame of zero duration changes nothing.
void runFrozenFrames(benchmark::State& state) {
  double time = bench::lastFrameTime();
  engine::runFrame(time);
  AllocationTally tally;
  BudgetTally budget;
  for (auto _ : state) engine::runFrame(time);
  tally.report(state);
  budget.report(state);
}

void titleFrameBench(benchmark::State& state) {
  bench::startOnTitle();
  runFrozenFrames(state);
  bench::endGame();
}

void gameStartFrameBench(benchmark::State& state) {
  bench::startPlaying(1);
  runFrozenFrames(state);
  bench::endGame();
}

// A late wave: HUD, ship, shots and rocks of every size, none of them about to hit.
void lateWaveFrameBench(benchmark::State& state) {
  PlayState* play = bench::startPlaying(1);
  int objects = static_cast<int>(state.range(0));
  if (!play || !bench::layOutCrowd(*play, bench::crowdOf(objects), LayoutSeed)) {
    state.SkipWithError("the crowd could not be laid out");
    return bench::endGame();
  }
  runFrozenFrames(state);
  if (bench::deadObjects() != 0 || bench::listedObjects() != objects) {
    state.SkipWithError("an object of the layout was hit");
  }
  bench::endGame();
}

// A late wave in motion: the HUD and rocks only, so nothing can hit anything and the rocks
// drift and wrap for as long as the benchmark runs.
void lateWaveMovingBench(benchmark::State& state) {
  PlayState* play = bench::startPlaying(1);
  int objects = static_cast<int>(state.range(0));
  if (!play || !bench::layOutCrowd(*play, bench::crowdOf(objects, false), LayoutSeed)) {
    state.SkipWithError("the crowd could not be laid out");
    return bench::endGame();
  }
  double time = bench::lastFrameTime();
  AllocationTally tally;
  BudgetTally budget;
  for (auto _ : state) {
    time += bench::FrameSeconds;
    engine::runFrame(time);
  }
  tally.report(state);
  budget.report(state);
  bench::endGame();
}

// A minute of play: the ship turns and fires ten times a second, shots split rocks, rocks
// may take the ship. The game may allocate its new objects and nothing else.
void steadyPlayAllocationsBench(benchmark::State& state) {
  constexpr int FramesPerShot = 6;
  bench::startPlaying(3);
  double time = bench::lastFrameTime();
  long frame = 0;
  int serialBefore = gameContext.serial;
  engine::input::setHeld(QeButtonTurnLeft, engine::ButtonSource::Keyboard, true);
  AllocationTally tally;
  BudgetTally budget;
  for (auto _ : state) {
    ++frame;
    bool fire = frame % FramesPerShot == 0;
    engine::input::setHeld(QeButtonFire, engine::ButtonSource::Keyboard, fire);
    time += bench::FrameSeconds;
    engine::runFrame(time);
  }
  tally.report(state);
  state.counters["objects_made"] =
      Counter(static_cast<double>(gameContext.serial - serialBefore), Counter::kAvgIterations);
  budget.report(state);
  engine::input::setHeld(QeButtonFire, engine::ButtonSource::Keyboard, false);
  engine::input::setHeld(QeButtonTurnLeft, engine::ButtonSource::Keyboard, false);
  bench::endGame();
}

}  // namespace

BENCHMARK(titleFrameBench)->Name("FrameStep/Title");
BENCHMARK(gameStartFrameBench)->Name("FrameStep/GameStart");
BENCHMARK(lateWaveFrameBench)->Name("FrameStep/LateWave")->Arg(LateWaveObjects);
BENCHMARK(lateWaveMovingBench)->Name("FrameStep/LateWaveMoving")->Arg(LateWaveObjects);
BENCHMARK(steadyPlayAllocationsBench)->Name("Allocations/SteadyPlay")->Iterations(3600);
