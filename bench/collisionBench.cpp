// The collision pass over crowds of 10 to 1,000 live objects, beside its floor: a bare loop
// over the same pairs that runs only the swept-box test.
#include <benchmark/benchmark.h>

#include <vector>

#include "collision/collisionPass.h"
#include "game/GameContext.h"
#include "gameSetup.h"
#include "objects/GameObject.h"
#include "states/GameState.h"

namespace {

constexpr uint32_t LayoutSeed = 7;

// The crowd in a play state, checked to survive a pass untouched. False (with the reason
// given to the benchmark) when it could not be set up.
bool setUpCrowd(benchmark::State& state, int liveObjects) {
  PlayState* play = bench::startPlaying(1);
  if (!play || !bench::layOutCrowd(*play, bench::crowdOf(liveObjects), LayoutSeed)) {
    state.SkipWithError("the crowd could not be laid out");
    return false;
  }
  collisionPass();
  if (bench::deadObjects() != 0 || bench::listedObjects() != liveObjects) {
    state.SkipWithError("a pair of the layout collided");
    return false;
  }
  return true;
}

void reportPairs(benchmark::State& state) {
  bench::PairCensus census = bench::censusOfPairs();
  using benchmark::Counter;
  state.counters["objects"] = static_cast<double>(bench::listedObjects());
  state.counters["pairs"] = static_cast<double>(census.pairs);
  state.counters["candidates"] = static_cast<double>(census.candidates);
  state.counters["narrow"] = static_cast<double>(census.boxOverlaps);
  state.counters["per_pair"] = Counter(static_cast<double>(census.pairs),
                                       Counter::kIsIterationInvariantRate | Counter::kInvert);
  state.counters["per_candidate"] = Counter(static_cast<double>(census.candidates),
                                            Counter::kIsIterationInvariantRate | Counter::kInvert);
}

void collisionPassBench(benchmark::State& state) {
  if (!setUpCrowd(state, static_cast<int>(state.range(0)))) return bench::endGame();
  for (auto _ : state) collisionPass();
  if (bench::deadObjects() != 0) state.SkipWithError("the pass killed an object");
  reportPairs(state);
  bench::endGame();
}

// What no pass can do without: look at the swept boxes of every pair once.
void sweptBoxFloorBench(benchmark::State& state) {
  if (!setUpCrowd(state, static_cast<int>(state.range(0)))) return bench::endGame();
  GameObject* head = gameContext.currentState->objects;
  for (auto _ : state) {
    long overlaps = 0;
    for (GameObject* a = head; a; a = a->next) {
      for (GameObject* b = a->next; b; b = b->next) overlaps += sweptBoxesOverlap(a, b, nullptr);
    }
    benchmark::DoNotOptimize(overlaps);
  }
  reportPairs(state);
  bench::endGame();
}

// The floor for the pairs whose kinds can meet: the swept-box test of every rock against
// every shot and ship, from two arrays, with nothing else.
void candidateFloorBench(benchmark::State& state) {
  if (!setUpCrowd(state, static_cast<int>(state.range(0)))) return bench::endGame();
  std::vector<const GameObject*> rocks;
  std::vector<const GameObject*> partners;
  for (GameObject* o = gameContext.currentState->objects; o; o = o->next) {
    if (o->typeId() == ObjectTypeAsteroid) rocks.push_back(o);
    if (o->typeId() == ObjectTypeShip || o->typeId() == ObjectTypeProjectile) partners.push_back(o);
  }
  for (auto _ : state) {
    long overlaps = 0;
    for (const GameObject* rock : rocks) {
      for (const GameObject* partner : partners)
        overlaps += sweptBoxesOverlap(rock, partner, nullptr);
    }
    benchmark::DoNotOptimize(overlaps);
  }
  reportPairs(state);
  bench::endGame();
}

}  // namespace

BENCHMARK(collisionPassBench)->Name("CollisionPass")->Arg(10)->Arg(50)->Arg(200)->Arg(1000);
BENCHMARK(sweptBoxFloorBench)->Name("SweptBoxFloor")->Arg(10)->Arg(50)->Arg(200)->Arg(1000);
BENCHMARK(candidateFloorBench)
    ->Name("SweptBoxFloor/Candidates")
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000);
