#pragma once
// The ghost of an earlier run, flying beside the avatar: before each frame its driver hands it the pose
// that run's avatar had in the same frame of its attempt, and it shows there, translucent. While that
// avatar is dead, and once its run is over, the ghost fades out where it was. It has no collider and no
// body: it never touches, scores or triggers anything.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <optional>

namespace engine {
class SpriteRenderer;
}

namespace quorzy {

struct GhostPose {
    engine::Vec3 position; // of the avatar's body, in the world
    float rotation = 0;    // degrees
    bool alive = false;
};

class GhostFlyer : public engine::Component {
public:
    // Scene values.
    engine::SpriteRenderer* sprite = nullptr;
    float alpha = 0.4f;       // while the run's avatar is alive
    float fadeSeconds = 0.5f; // from `alpha` to nothing once it is not, in real time (a pause goes on fading)

    // The pose for the coming frame; none once the run is over.
    std::optional<GhostPose> pose;

    void update(float dt) override;
    // How opaque the ghost is drawn now (0: not seen).
    float shownAlpha() const { return alpha * fade_; }
    // Frames in which the ghost was seen alive.
    std::uint32_t framesAlive() const { return framesAlive_; }

private:
    float fade_ = 0; // 1 shown, 0 gone
    std::uint32_t framesAlive_ = 0;
};

} // namespace quorzy
