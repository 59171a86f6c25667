// The screen the game is played on, and its rules: the score, the spare ships, the pause
// after a lost ship, and waves of large rocks that come before the earlier ones are cleared.
// When the last ship is gone it hands its objects to the game-over screen.
#pragma once

#include <cstdint>

#include "objects/Asteroid.h"
#include "states/GameState.h"

constexpr int32_t PlayPointsPerRock = 100;
constexpr int32_t PlaySpareShips = 3;
constexpr float PlayRespawnPause = 4.0f;  // seconds
// A large rock becomes 13 kills: itself, three medium pieces and their nine small ones.
static_assert(AsteroidLarge - AsteroidSmall == 2, "the kills of a large rock count two splits");
constexpr int32_t PlayKillsPerLargeRock =
    1 + AsteroidSplitCount + AsteroidSplitCount * AsteroidSplitCount;
constexpr float PlayFirstWaveRocks = 3.0f;
constexpr float PlayWaveRockGrowth = 0.5f;  // one more large rock every second wave
constexpr float PlayWaveSpeedGrowth = 10.0f;
constexpr float PlayWaveThresholdGrowth = 3.0f;

class PlayState : public GameState {
 public:
  int enter(GameObject* handedOver) override;
  int update() override;
  int draw() override;
  int onEvent(StateEvent kind, GameObject* object) override;

  // Starts a wave when the kills still needed have fallen to the threshold.
  void spawnWave();
  // Runs the pause after a lost ship. Returns true when it ended the game: this state is
  // then gone, and the caller must touch nothing of it.
  bool respawnTick();

  int32_t score = 0;
  int32_t lives = PlaySpareShips;  // spare ships; the one in play is not counted
  float respawnTimer = 0.0f;       // seconds until the next ship; 0 while none is pending
  int32_t rocksLeft = 0;           // kills still needed to clear every rock spawned so far
  float waveThreshold = 0.0f;
  float rocksPerWave = PlayFirstWaveRocks;
  float speedBonus = 0.0f;
  int32_t wave = 0;
};
