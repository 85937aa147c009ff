/*
 * Fires two bullets at once, with a delayed shot started between them.
 */
#include "game/hostiles/SpaceShooterEnemy3.h"

namespace quorzy {

void SpaceShooterEnemy3::SpawnBullet() {
    fire(kLifetime);
    startSequence(delayedShot(kLifetime));
    fire(kLifetime);
}

} // namespace quorzy
