#include "scenes/PostProcessBuilders.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/PostProcess.h"
#include "menu/SettingPanel.h"

namespace quorzy::scenes {

namespace {
// Only the brightest art glows: the sun, lasers, fire, the white of clouds and sparks.
constexpr engine::BloomSettings kBloom{.threshold = 0.72f, .intensity = 1.2f, .radius = 0.02f};
// Each frame keeps a little more than half of the trail behind it: a short smear, not a ghost.
constexpr engine::MotionBlurSettings kMotionBlur{.persistence = 0.55f};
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
