#include "game/scenery/RotationObstacles.h"

#include "engine/core/Object.h"

#include <algorithm>

namespace quorzy {

void RotationObstacles::update(float) {
    engine::Object& o = object();
    // A negative limit turns nothing rather than giving clamp an empty range.
    o.localRotation = std::clamp(o.localRotation + 45, 0.0f, std::max(rotationSpeed, 0.0f));
}

} // namespace quorzy
