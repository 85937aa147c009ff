#pragma once
// Turns the object about z by 45 degrees a frame, held within 0 .. rotationSpeed degrees.
#include "engine/core/Component.h"

namespace quorzy {

class RotationObstacles : public engine::Component {
public:
    float rotationSpeed = 90; // the largest angle, degrees
    void update(float dt) override;
};

} // namespace quorzy
