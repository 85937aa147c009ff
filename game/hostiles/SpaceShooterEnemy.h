#pragma once
// The shooter enemy whose volley is `enemyCount` bullets, one every 0.5 s, the first on arrival.
#include "game/hostiles/ShooterEnemy.h"

namespace quorzy {

class SpaceShooterEnemy : public ShooterEnemy {
public:
    int enemyCount = 3; // bullets in the volley

    static constexpr float kVolleyLifetime = 4, kBurstLifetime = 2;

    // For events bound to the enemy: `enemyCount` bullets at once, each starting a further volley.
    void SpawnBullet();

protected:
    void arrive() override;

private:
    engine::Sequence SpawnDelay();
};

} // namespace quorzy
