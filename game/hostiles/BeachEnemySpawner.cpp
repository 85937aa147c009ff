#include "game/hostiles/BeachEnemySpawner.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/emitter/Emitter.h"
#include "engine/random/Random.h"
#include "game/GameStateManager.h"

namespace quorzy {

namespace {
constexpr float kLowestOffset = -0.1f, kHighestOffset = 1.2f;
// The enemies' art faces left, so their nose points at the aim point with this turn added.
constexpr float kNoseDegrees = 180;
} // namespace

void BeachEnemySpawner::onCreate() { instance = this; }

void BeachEnemySpawner::onDestroy() {
    if (instance == this) instance = nullptr;
}

void BeachEnemySpawner::update(float) {
    if (spawnEnemy) Spawn();
}

void BeachEnemySpawner::Spawn() {
    // Outside play the request stays, so it is served in the first frame of play.
    if (GameStateManager::GameState != GameState::Playing || SpawnObjects.empty()) return;
    engine::Random& random = engine().random();
    engine::Vec3 at = object().position();
    at.y += random.range(kLowestOffset, kHighestOffset);
    SpawnObject = &SpawnObjects[static_cast<std::size_t>(random.range(0, static_cast<int>(SpawnObjects.size())))];
    engine::Object& enemy = object().world().instantiate(*SpawnObject, at);
    if (firePoint) {
        enemy.setRotation(engine::degreesTowards(at, firePoint->position()) - kNoseDegrees);
    }
    spawnEnemy = false;
}

} // namespace quorzy
