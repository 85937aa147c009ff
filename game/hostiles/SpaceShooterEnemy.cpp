/*
 * Fires the volleys through a sequence that waits between shots, so the spacing does not hold up
 * the frame.
 */
#include "game/hostiles/SpaceShooterEnemy.h"

namespace quorzy {

void SpaceShooterEnemy::arrive() { startSequence(SpawnDelay()); }

void SpaceShooterEnemy::SpawnBullet() {
    // With enemyCount 3 this makes 3 + 3 * 3 = 12 bullets.
    for (int i = 0; i < enemyCount; ++i) {
        fire(kBurstLifetime);
        startSequence(SpawnDelay());
    }
}

engine::Sequence SpaceShooterEnemy::SpawnDelay() {
    for (int i = 0; i < enemyCount; ++i) {
        fire(kVolleyLifetime);
        co_await engine::wait(kShotDelay);
    }
}

} // namespace quorzy
