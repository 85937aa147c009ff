#pragma once
// A shooter enemy's bullet: flies straight toward the spawner's aim point as it was when the bullet
// appeared (it does not home); one made exactly on the aim point stays where it is.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace quorzy {

class SpaceBullets2 : public engine::Component {
public:
    float speed = 3.5f; // units per second
    engine::Vec3 direction;

    void onFirstActive() override;
    void update(float dt) override;
};

} // namespace quorzy
