/*
 * Streams a pose from the host and eases the object toward it on the other peers. On the host
 * update counts time and calls sendPose; elsewhere receive stores the newest pose and follow moves
 * toward it in each update. Sequence numbers keep late poses from pulling the object back.
 */
#include "engine/net/NetworkRigidBodySync.h"

#include "engine/core/Object.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/wire/Protocol.h"
#include "engine/physics/Physics.h"

#include <cmath>

namespace net {

namespace {
// Extrapolation stops here, so a stalled stream does not fling the body away.
constexpr float kMaxExtrapolation = 0.25f;
} // namespace

void NetworkRigidBodySync::spawned() {
    // The host keeps simulating its body. On other peers a dynamic body would also be moved by
    // local physics, against the position that follow sets.
    if (hasStateAuthority()) return;
    if (auto* body = object().getComponent<engine::RigidBody>()) body->type = engine::BodyType::Kinematic;
}

void NetworkRigidBodySync::update(float dt) {
    NetworkRunner* session = runner();
    if (!session || !session->isRunning()) return;
    if (session->isHost()) {
        sinceSend_ += dt;
        // At most one pose goes out per update and surplus time is dropped: at 30 a second with
        // frames of 0.02, one is sent every 0.04 seconds.
        if (sinceSend_ >= 1.0f / sendRate) {
            sinceSend_ = 0;
            sendPose();
        }
    } else {
        follow(dt);
    }
}

void NetworkRigidBodySync::sendPose() {
    const engine::Vec3 at = object().position();
    const auto* body = object().getComponent<engine::RigidBody>();
    const engine::Vec2 v = body ? body->velocity() : engine::Vec2{};
    const wire::Pose pose{.id = networkObject()->id(),
                          .sequence = ++sequence_,
                          .x = at.x,
                          .y = at.y,
                          .rotation = object().rotation(),
                          .vx = v.x,
                          .vy = v.y};
    runner()->forward(wire::kAllPeers, pose.encode(), false);
}

void NetworkRigidBodySync::receive(const wire::Pose& pose) {
    if (!isActiveAndEnabled() || hasStateAuthority()) return;
    // The first pose is taken whatever its number; after that an equal number is a duplicate.
    if (hasTarget_ && pose.sequence <= target_.sequence) return;
    target_ = pose;
    targetAge_ = 0;
    hasTarget_ = true;
}

void NetworkRigidBodySync::follow(float dt) {
    if (!hasTarget_) return;
    targetAge_ += dt;
    // The age counts from arrival. At a speed of 4, the goal runs at most 1 unit past the last
    // pose.
    const float ahead = std::min(targetAge_, kMaxExtrapolation);
    const engine::Vec3 goal{target_.x + target_.vx * ahead, target_.y + target_.vy * ahead, object().position().z};
    const engine::Vec3 at = object().position();
    const float gap = std::hypot(goal.x - at.x, goal.y - at.y);
    // The exponential makes the glide independent of frame rate: with 0.08, a frame of 0.016
    // closes about 18% of the gap, as do two frames of 0.008 toward the same goal.
    const float blend = gap > snapDistance ? 1.0f : 1.0f - std::exp(-dt / smoothingSeconds);
    object().setPosition({at.x + (goal.x - at.x) * blend, at.y + (goal.y - at.y) * blend, at.z});
    object().setRotation(object().rotation() + (target_.rotation - object().rotation()) * blend);
}

} // namespace net
