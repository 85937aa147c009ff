/*
 * Sets the tilt once, then takes an equal step scaled by dt off world x and y each frame.
 */
#include "game/hostiles/MateoroidEnemy.h"

#include "engine/core/Object.h"

namespace quorzy {

void MateoroidEnemy::onFirstActive() { object().localRotation = kTiltDegrees; }

void MateoroidEnemy::update(float dt) {
    engine::Object& o = object();
    engine::Vec3 p = o.position();
    p.x -= kSpeed * dt;
    p.y -= kSpeed * dt;
    o.setPosition(p);
}

} // namespace quorzy
