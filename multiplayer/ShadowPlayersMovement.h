#pragma once
// A shadow player of the multiplayer level: flaps by itself between heights 0 and maxFlapHeight at the
// camera's horizontal position. Whether it shows, and in which character, is NetworkCharacter's to say.
#include "engine/core/Component.h"

namespace engine {
class Object;
}

namespace quorzy {

class ShadowPlayersMovement : public engine::Component {
public:
    float flapStrength = 5;  // units/s given by each flap
    float gravity = -9.8f;   // units/s^2
    float maxFlapHeight = 1; // units
    float flapInterval = 1;  // s between flaps
    float verticalVelocity = 0;
    float currentHeight = 0;
    float timeSinceLastFlap = 0;
    engine::Object* cam = nullptr;

    void update(float dt) override;
};

} // namespace quorzy
