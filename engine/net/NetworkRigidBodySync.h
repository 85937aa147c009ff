#pragma once
// Keeps a networked object's rigid body where the host has it. On the host it sends the pose (position,
// rotation, velocity) `sendRate` times a second, unreliably; on the other peers the body is made kinematic
// and the object glides to the newest pose, extrapolated by its velocity, and jumps when it is further
// than `snapDistance` away. Disabled, it neither sends nor follows, so the peer may fly the body itself.
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/wire/GameMessages.h"

namespace net {

class NetworkRigidBodySync : public NetworkBehaviour {
public:
    float sendRate = 30;            // poses a second, on the host
    float smoothingSeconds = 0.08f; // how quickly a peer closes the gap to the newest pose
    float snapDistance = 3;         // world units

    void spawned() override;
    void update(float dt) override;
    // A pose from the host; older than the newest one seen, it is ignored.
    void receive(const wire::Pose& pose);

private:
    void sendPose();
    void follow(float dt);

    float sinceSend_ = 0;
    std::uint32_t sequence_ = 0;
    bool hasTarget_ = false;
    wire::Pose target_;
    float targetAge_ = 0;
};

} // namespace net
