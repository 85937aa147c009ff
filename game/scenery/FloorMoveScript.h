#pragma once
// Slides the floor strip left at 1 unit per second and jumps it back every 3.9 units (the art repeats
// at that length), so the ground seems to pass under the avatar. Stops once the avatar is dead. An assist
// run slides it as much slower as the run scrolls.
#include "engine/core/Component.h"

namespace quorzy {

class FloorMoveScript : public engine::Component {
public:
    static constexpr float kRepeatLength = 3.9f;
    void onFirstActive() override;
    void update(float dt) override;

private:
    float speed_ = 1;
};

} // namespace quorzy
