#pragma once
// Full-screen effects over the world the camera sees (the UI stays sharp on top). A scene carries them as a
// PostProcessVolume whose profile lists its effects in order, each switched by its `active` flag; the
// Renderer puts the active ones of the first live volume into the frame's RenderList, and the backend
// draws them.
#include "engine/core/Component.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

// Bright parts glow: what lies above `threshold` (per channel, 0..1) is blurred over about `radius`
// screen heights and added back, times `intensity`.
struct BloomSettings {
    float threshold = 0.7f;
    float intensity = 1;
    float radius = 0.02f;
    friend bool operator==(const BloomSettings&, const BloomSettings&) = default;
};

// The previous frames show behind the current one: each frame is blended over the accumulated earlier
// ones, which keep `persistence` (0..1) of their weight.
struct MotionBlurSettings {
    float persistence = 0.6f;
    friend bool operator==(const MotionBlurSettings&, const MotionBlurSettings&) = default;
};

// The effects one frame is drawn with; an absent one is off.
struct PostEffects {
    std::optional<BloomSettings> bloom;
    std::optional<MotionBlurSettings> motionBlur;
    bool any() const { return bloom || motionBlur; }
    friend bool operator==(const PostEffects&, const PostEffects&) = default;
};

// One effect of a profile.
class PostEffect {
public:
    virtual ~PostEffect() = default;
    bool active = true;
    // Puts this effect's settings into the frame's effects.
    virtual void applyTo(PostEffects& effects) const = 0;
};

class Bloom final : public PostEffect {
public:
    BloomSettings settings;
    void applyTo(PostEffects& effects) const override { effects.bloom = settings; }
};

class MotionBlur final : public PostEffect {
public:
    MotionBlurSettings settings;
    void applyTo(PostEffects& effects) const override { effects.motionBlur = settings; }
};

// The effects of a volume, in the order the scene lists them.
class PostProcessProfile {
public:
    template <class T> T& add() {
        effects_.push_back(std::make_unique<T>());
        return static_cast<T&>(*effects_.back());
    }
    std::size_t size() const { return effects_.size(); }
    PostEffect& operator[](std::size_t i) { return *effects_.at(i); }
    const PostEffect& operator[](std::size_t i) const { return *effects_.at(i); }
    // The settings of the active effects.
    PostEffects activeEffects() const;

private:
    std::vector<std::unique_ptr<PostEffect>> effects_;
};

class PostProcessVolume : public Component {
public:
    PostProcessProfile profile;
};

} // namespace engine
