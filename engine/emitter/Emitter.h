#pragma once
// The bullet-pattern emitter that weapons and bosses fire through. The pattern is data: how many shots a
// volley has, the fan they spread over, where the fan points, how often a volley leaves, how fast its
// bullets fly, how long they live and which template they are built from. A shown (active) emitter fires
// on its own; a hidden one does not, and fires its first volley again as soon as it is shown.
//
// Bullets are template objects placed at the emitter's world position, unparented, moved straight by an
// EmitterBullet and destroyed when their lifetime ends (or earlier by whatever they hit).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

#include <cstdint>

namespace engine {

// The direction from one point to another, in degrees counter-clockwise from +x (0 when they meet).
float degreesTowards(Vec3 from, Vec3 to);

struct EmitterPattern {
    int shotsPerVolley = 1;
    float spreadDegrees = 0;  // angle from the first to the last shot of a volley
    float aimDegrees = 0;     // centre of the fan, added to the emitter's world rotation (0 = +x)
    float cadence = 0.5f;     // seconds between volleys
    float bulletSpeed = 6;    // world units per second
    float bulletLifetime = 3; // seconds
    Template bullet;
};

class Emitter : public Component {
public:
    EmitterPattern pattern;
    // When set (and alive), the fan's centre points at this object, plus aimDegrees.
    Object* aimAt = nullptr;

    void update(float dt) override;
    void onDisable() override;

    // Fires one volley now, whatever the cadence.
    void fireVolley();
    std::uint64_t volleysFired() const { return volleys_; }

private:
    float centreDegrees() const;

    float untilNext_ = 0;
    std::uint64_t volleys_ = 0;
};

// Moves its object in a straight line; the emitter gives it its velocity.
class EmitterBullet : public Component {
public:
    Vec2 velocity;
    void update(float dt) override;
};

} // namespace engine
