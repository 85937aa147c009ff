/*
 * Integrates gravity and a timed flap into a clamped height, then puts the object there, level and
 * at the camera's x.
 */
#include "multiplayer/ShadowPlayersMovement.h"

#include "engine/core/Object.h"

namespace quorzy {

void ShadowPlayersMovement::update(float dt) {
    verticalVelocity += gravity * dt;
    timeSinceLastFlap += dt;
    if (timeSinceLastFlap >= flapInterval) {
        timeSinceLastFlap = 0;
        // Replaces the falling speed instead of adding to it, so earlier falling never weakens a
        // flap.
        verticalVelocity = flapStrength;
    }
    const float h = currentHeight + verticalVelocity * dt;
    currentHeight = h < 0 ? 0 : h > maxFlapHeight ? maxFlapHeight : h;
    engine::Vec3 at = object().position();
    if (cam) at.x = cam->position().x;
    at.y = currentHeight;
    object().setPosition(at);
    object().setRotation(0);
}

} // namespace quorzy
