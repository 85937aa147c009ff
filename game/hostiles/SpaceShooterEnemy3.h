#pragma once
// The shooter enemy that fires two bullets on arrival and one more 0.5 s later.
#include "game/hostiles/ShooterEnemy.h"

namespace quorzy {

class SpaceShooterEnemy3 : public ShooterEnemy {
public:
    static constexpr float kLifetime = 2;
    void SpawnBullet();

protected:
    void arrive() override { SpawnBullet(); }
};

} // namespace quorzy
