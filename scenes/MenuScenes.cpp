/*
 * Lays out what stands behind a menu: a camera set back from the world plane, the sky art as its
 * child so that it stays in view, the effects volume, and last the canvas for the caller's own UI.
 */
#include "scenes/MenuScenes.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Render.h"
#include "scenes/PostProcessBuilders.h"
#include "scenes/UiBuilders.h"

namespace quorzy::scenes {

namespace {
constexpr engine::Color kMenuSky{0.35f, 0.6f, 0.95f, 1};
} // namespace

engine::Object& buildMenuBackdrop(engine::World& world) {
    engine::Object& camera = world.create("Main Camera");
    camera.localPosition = {0, 0, -10};
    auto& cam = camera.addComponent<engine::Camera>();
    // The view is 6 units high, so at 20:9 it is 13.3 wide, inside the 14 by 7 sprite.
    cam.orthographicSize = 3;
    cam.background = kMenuSky;
    engine::Object& background = world.create("Background", &camera);
    auto& sprite = background.addComponent<engine::SpriteRenderer>();
    sprite.sprite = "themes/level/background";
    sprite.size = {14, 7}; // 2:1 like the art, wide enough for a 20:9 phone
    buildPostProcessVolume(world);
    return makeCanvas(world);
}

} // namespace quorzy::scenes
