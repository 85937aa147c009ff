#pragma once
// Scrolls the object's sprite texture sideways with game time, for a far background. Stops once the
// avatar is dead.
#include "engine/core/Component.h"

namespace quorzy {

class ParallexEffectScript : public engine::Component {
public:
    float speed = 0.01f; // texture widths per second
    void update(float dt) override;
};

} // namespace quorzy
