/*
 * Fires one bullet at once and starts two separate, equally delayed shots.
 */
#include "game/hostiles/SpaceShooterEnemy2.h"

namespace quorzy {

void SpaceShooterEnemy2::SpawnBullet() {
    fire(kLifetime);
    startSequence(delayedShot(kLifetime));
    startSequence(delayedShot(kLifetime));
}

} // namespace quorzy
