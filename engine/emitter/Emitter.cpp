/*
 * Counts down to the next volley and fires it as a fan of bullets around a centre angle. Each
 * bullet is built from the template, turned, given a velocity and scheduled for destruction; from
 * then on its EmitterBullet moves it without the emitter.
 */
#include "engine/emitter/Emitter.h"

#include "engine/core/Object.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kDegreesPerRadian = 180.0f / 3.14159265358979f;
}

void Emitter::update(float dt) {
    untilNext_ -= dt;
    if (untilNext_ > 0) return;
    fireVolley();
    // A cadence of zero or less would fire every frame; one volley per frame is the most it fires.
    untilNext_ = pattern.cadence > 0 ? untilNext_ + pattern.cadence : 0;
    // Overshoot carries over: -0.1 with a cadence of 0.5 leaves 0.4. After a frame longer than the
    // cadence the rest is dropped, so no burst follows.
    if (untilNext_ < 0) untilNext_ = 0;
}

void Emitter::onDisable() { untilNext_ = 0; }

float degreesTowards(Vec3 from, Vec3 to) {
    if (to.x == from.x && to.y == from.y) return 0;
    return std::atan2(to.y - from.y, to.x - from.x) * kDegreesPerRadian;
}

float Emitter::centreDegrees() const {
    const bool aimed = aimAt && !aimAt->destroyPending() && aimAt->position() != object().position();
    return (aimed ? degreesTowards(object().position(), aimAt->position()) : object().rotation()) + pattern.aimDegrees;
}

void Emitter::fireVolley() {
    if (!pattern.bullet || pattern.shotsPerVolley <= 0) return;
    World& world = object().world();
    const Vec3 at = object().position();
    const int shots = pattern.shotsPerVolley;
    // Three shots over 30 degrees centred on 90 give a step of 15 and leave at 75, 90 and 105; a
    // single shot takes the centre.
    const float step = shots > 1 ? pattern.spreadDegrees / static_cast<float>(shots - 1) : 0;
    const float first = centreDegrees() - (shots > 1 ? pattern.spreadDegrees / 2 : 0);
    for (int i = 0; i < shots; ++i) {
        const float degrees = first + step * static_cast<float>(i);
        Object& bullet = world.instantiate(pattern.bullet, at);
        bullet.setRotation(degrees);
        auto* mover = bullet.getComponent<EmitterBullet>();
        if (!mover) mover = &bullet.addComponent<EmitterBullet>();
        mover->velocity = rotated({pattern.bulletSpeed, 0}, degrees);
        world.destroy(bullet, pattern.bulletLifetime);
    }
    ++volleys_;
}

void EmitterBullet::update(float dt) {
    Object& o = object();
    o.localPosition.x += velocity.x * dt;
    o.localPosition.y += velocity.y * dt;
}

} // namespace engine
