#include "scenes/PostProcessBuilders.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/PostProcess.h"
#include "menu/SettingPanel.h"

namespace quorzy::scenes {

namespace {
// Only the brightest parts glow: white clouds, sparks and lasers, not the daylight sky (its brightest
// channel glows a little, but it is full already).
constexpr engine::BloomSettings kBloom{.threshold = 0.8f, .intensity = 0.6f, .radius = 0.02f};
// Each frame keeps half of the trail behind it: a short smear, not a ghost.
constexpr engine::MotionBlurSettings kMotionBlur{.persistence = 0.5f};
} // namespace

engine::Object& buildPostProcessVolume(engine::World& world) {
    engine::Object& object = world.create("PostProcessVolume");
    auto& volume = object.addComponent<engine::PostProcessVolume>();
    volume.profile.add<engine::Bloom>().settings = kBloom;
    volume.profile.add<engine::MotionBlur>().settings = kMotionBlur;
    object.addComponent<SettingPanel>();
    return object;
}

} // namespace quorzy::scenes
