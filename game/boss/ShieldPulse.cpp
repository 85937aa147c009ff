/*
 * Scales the target by a sine wave, between 0.92 and 1.08 at the default depth, and restores 1
 * when disabled.
 */
#include "game/boss/ShieldPulse.h"

#include "engine/core/Object.h"

#include <cmath>

namespace quorzy {

void ShieldPulse::update(float dt) {
    if (!target) return;
    phase_ += rate * dt;
    const float scale = 1 + depth * std::sin(phase_);
    target->localScale = {scale, scale, 1};
}

void ShieldPulse::onDisable() {
    if (target) target->localScale = {1, 1, 1};
}

} // namespace quorzy
