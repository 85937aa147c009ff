#pragma once
// Spins the loading indicator clockwise by 2 degrees a frame, whatever the frame time.
#include "engine/core/Component.h"

namespace quorzy {

class LoadingRotator : public engine::Component {
public:
    static constexpr float kDegreesPerFrame = -2;
    void update(float dt) override;
};

} // namespace quorzy
