#pragma once
// A far-away body drifting left; once it is 10 units behind its target it reappears 12 units ahead.
// Stops once the avatar is dead.
#include "engine/core/Component.h"

namespace quorzy {

class MovePlanets : public engine::Component {
public:
    engine::Object* target = nullptr;
    float speed = 0.3f;
    void update(float dt) override;
};

} // namespace quorzy
