#include "states/PlayState.h"

#include <type_traits>

#include "collision/collisionPass.h"
#include "game/GameContext.h"
#include "objects/Asteroid.h"
#include "objects/Hud.h"
#include "objects/Ship.h"
#include "states/GameOverState.h"

static_assert(std::is_trivially_destructible_v<PlayState>, "states are freed without destructors");

int PlayState::enter(GameObject* handedOver) {
  GameState::enter(handedOver);
  score = 0;
  lives = PlaySpareShips;
  respawnTimer = 0.0f;
  rocksLeft = 0;
  waveThreshold = 0.0f;
  rocksPerWave = PlayFirstWaveRocks;
  speedBonus = 0.0f;
  wave = 0;
  // The HUD goes in first so that it ends up last in the list, drawn over everything.
  createObject<Hud>();
  createObject<Ship>();
  spawnWave();
  qeSndPlay("gamestart");
  return 0;
}

int PlayState::update() {
  if (respawnTimer > 0.0f && respawnTick()) return 0;
  GameState::update();
  collisionPass();
  return 0;
}

int PlayState::draw() { return GameState::draw(); }

int PlayState::onEvent(StateEvent kind, GameObject* object) {
  if (kind != StateEvent::killed || !object) return 0;
  switch (object->typeId()) {
    case ObjectTypeAsteroid:
      score += PlayPointsPerRock;
      rocksLeft -= 1;
      spawnWave();
      break;
    case ObjectTypeShip:
      respawnTimer = PlayRespawnPause;
      break;
    default:
      break;
  }
  return 0;
}

void PlayState::spawnWave() {
  // Compared as floats: the threshold is a float.
  if (static_cast<float>(rocksLeft) > waveThreshold) return;
  int rocks = static_cast<int>(rocksPerWave);
  for (int i = 0; i < rocks; ++i) {
    createObject<Asteroid>(nullptr, speedBonus);
    rocksLeft += PlayKillsPerLargeRock;  // booked even when the rock could not be made
  }
  wave += 1;
  rocksPerWave += PlayWaveRockGrowth;
  speedBonus += PlayWaveSpeedGrowth;
  waveThreshold += PlayWaveThresholdGrowth;
}

bool PlayState::respawnTick() {
  if (respawnTimer <= 0.0f) return false;
  respawnTimer = respawnTimer - gameContext.frameDelta;
  if (respawnTimer > 0.0f) return false;
  if (lives <= 0) {
    qeSndPlay("gameover");
    if (GameOverState* over = new GameOverState()) {
      Hud::keepFinalValues(*this);
      switchState(over, true);
      return true;
    }
    // No game-over screen could be made: play on without a ship.
    respawnTimer = 0.0f;
    return false;
  }
  createObject<Ship>();
  lives -= 1;
  qeSndPlay("spawn");
  respawnTimer = 0.0f;
  return false;
}
