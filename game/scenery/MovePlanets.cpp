/*
 * Drifts the body by its local position but decides the jump by world positions. With the target
 * at x 50, a body below 40 moves to 62.
 */
#include "game/scenery/MovePlanets.h"

#include "engine/core/Object.h"
#include "game/GameStateManager.h"

namespace quorzy {

void MovePlanets::update(float dt) {
    if (GameStateManager::GameState == GameState::Dead || !target) return;
    engine::Object& o = object();
    engine::Vec3 p = o.position();
    const float targetX = target->position().x;
    if (p.x < targetX - 10) o.setPosition({targetX + 12, p.y, 0});
    o.localPosition.x -= speed * dt;
}

} // namespace quorzy
