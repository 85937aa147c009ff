#pragma once
// A meteoroid: tilted once, then falling diagonally down and to the left, 3 units per second each way.
#include "engine/core/Component.h"

namespace quorzy {

class MateoroidEnemy : public engine::Component {
public:
    static constexpr float kTiltDegrees = 42.682f;
    static constexpr float kSpeed = 3;

    void onFirstActive() override;
    void update(float dt) override;
};

} // namespace quorzy
