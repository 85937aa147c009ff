#pragma once
// Scrolls the object's sprite texture sideways with game time, for a far background, as much slower as
// an assist run scrolls. Stops once the avatar is dead.
#include "engine/core/Component.h"

namespace quorzy {

class ParallexEffectScript : public engine::Component {
public:
    float speed = 0.01f; // texture widths per second
    void onFirstActive() override;
    void update(float dt) override;

private:
    float speedFactor_ = 1;
};

} // namespace quorzy
