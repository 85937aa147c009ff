#pragma once
// The boss's shield-phase animation: its shield visual swells and shrinks until the boss switches the
// animation off as it starts shooting.
#include "engine/core/Component.h"
#include "engine/core/RequiredReferences.h"

namespace engine {
class Object;
}

namespace quorzy {

class ShieldPulse : public engine::Component {
public:
    engine::Object* target = nullptr; // the visual that pulses
    float rate = 8;                   // radians per second
    float depth = 0.08f;              // share of the size it swells by

    void requireReferences(engine::RequiredReferences& need) const override { need("target", target); }
    void update(float dt) override;
    void onDisable() override;

private:
    float phase_ = 0;
};

} // namespace quorzy
