/*
 * Gives the bullet a direction once, when it first becomes active, and then moves it along that
 * direction at constant speed. Without a spawner or aim point, direction keeps the value it
 * already had.
 */
#include "game/hostiles/SpaceBullets2.h"

#include "engine/core/Object.h"
#include "game/hostiles/BeachEnemySpawner.h"

#include <cmath>

namespace quorzy {

namespace {
constexpr float kShortest = 0.00001f;
}

void SpaceBullets2::onFirstActive() {
    const BeachEnemySpawner* spawner = BeachEnemySpawner::instance;
    if (!spawner || !spawner->firePoint) return;
    direction = spawner->firePoint->position() - object().position();
}

void SpaceBullets2::update(float dt) {
    // Scaling to length 1 makes speed the real pace: an offset of (3, 4, 0) becomes (0.6, 0.8, 0),
    // which at 3.5 gives 2.1 and 2.8 units per second. Near-zero lengths give no movement instead
    // of a division by zero.
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    direction = length > kShortest ? engine::Vec3{direction.x / length, direction.y / length, direction.z / length}
                                   : engine::Vec3{};
    engine::Object& o = object();
    o.localPosition.x += direction.x * speed * dt;
    o.localPosition.y += direction.y * speed * dt;
}

} // namespace quorzy
