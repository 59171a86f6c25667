// Taking a crowded play state down (gameStop, as the reset key and the end of the program do)
// beside freeing the same objects without anything else: GameObject::release looks for each
// object in the current state's list before freeing it, even when it is already unlinked.
#include <benchmark/benchmark.h>

#include "engine/qe.h"
#include "game/GameContext.h"
#include "gameSetup.h"
#include "objects/GameObject.h"
#include "states/GameState.h"
#include "states/PlayState.h"

namespace {

constexpr uint32_t LayoutSeed = 5;

bool setUpRocks(benchmark::State& state, int objects) {
  PlayState* play = bench::startPlaying(1);
  if (play && bench::layOutCrowd(*play, bench::crowdOf(objects, false), LayoutSeed)) return true;
  state.SkipWithError("the crowd could not be laid out");
  return false;
}

void teardownBench(benchmark::State& state) {
  int objects = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    bool ready = setUpRocks(state, objects);
    state.ResumeTiming();
    bench::endGame();
    if (!ready) break;
  }
  state.counters["per_object"] = benchmark::Counter(
      objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The floor: unlink and free each object, and the state, camera as gameStop would.
void freeOnlyBench(benchmark::State& state) {
  int objects = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    bool ready = setUpRocks(state, objects);
    state.ResumeTiming();
    GameState* current = gameContext.currentState;
    while (GameObject* object = current->objects) {
      current->objects = object->next;
      qe::operator delete(object);
    }
    bench::endGame();
    if (!ready) break;
  }
  state.counters["per_object"] = benchmark::Counter(
      objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(teardownBench)->Name("Teardown")->Arg(300)->Arg(1000);
BENCHMARK(freeOnlyBench)->Name("TeardownFloor")->Arg(300)->Arg(1000);
