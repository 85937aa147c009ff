#pragma once
// The shooter enemy that fires one bullet on arrival and two together 0.5 s later.
#include "game/hostiles/ShooterEnemy.h"

namespace quorzy {

class SpaceShooterEnemy2 : public ShooterEnemy {
public:
    static constexpr float kLifetime = 2;
    void SpawnBullet();

protected:
    void arrive() override { SpawnBullet(); }
};

} // namespace quorzy
