#include "scenes/MenuScenes.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneManager.h"
#include "scenes/AudioBuilders.h"
#include "scenes/ProgressionBuilders.h"
#include "scenes/SceneTable.h"
#include "scenes/UiBuilders.h"

#include <string>

namespace quorzy::scenes {

namespace {
constexpr engine::Color kMenuSky{0.35f, 0.6f, 0.95f, 1};

engine::Object& buildBackdrop(engine::World& world) {
    engine::Object& camera = world.create("Main Camera");
    camera.localPosition = {0, 0, -10};
    auto& cam = camera.addComponent<engine::Camera>();
    cam.orthographicSize = 3;
    cam.background = kMenuSky;
    engine::Object& background = world.create("Background", &camera);
    auto& sprite = background.addComponent<engine::SpriteRenderer>();
    sprite.sprite = "themes/level/background";
    sprite.size = {12, 6};
    return makeCanvas(world);
}
} // namespace

void buildMainMenu(engine::Engine& engine) {
    engine::World& world = engine.world();
    engine::Object& canvas = buildBackdrop(world);
    makeImage(world, canvas, "Logo", {{0.5f, 0.2f}, {}, {600, 160}}, "ui/logo");
    makeText(world, canvas, "Title", {{0.5f, 0.2f}, {0, -4}, {600, 100}}, "Quorzy Mellox", 64);
    engine::SceneManager& scenes = engine.scenes();
    makeButton(world, canvas, "PlayButton", {{0.5f, 0.45f}, {}, {300, 96}}, "Play",
               [&scenes] { scenes.load(kLevel.buildIndex); });
    const SceneEntry worlds[] = {kSpaceLevel, kBeachLevel, kHellLevel, kGraveyardLevel};
    const char* labels[] = {"Space", "Beach", "Hell", "Graveyard"};
    for (int i = 0; i < 4; ++i) {
        const std::string scene(worlds[i].name);
        makeButton(world, canvas, std::string(labels[i]) + "Button",
                   {{0.5f, 0.68f}, {-375.0f + 250.0f * static_cast<float>(i), 0}, {220, 76}}, labels[i],
                   [&scenes, scene] { scenes.load(scene); });
    }
    buildProgressionMenu(world, canvas);
    buildMusic(world, {"music"});
}

void buildMultiplayerPlaceholder(engine::Engine& engine) {
    engine::World& world = engine.world();
    engine::Object& canvas = buildBackdrop(world);
    engine::Object& panel = makeImage(world, canvas, "Panel", {{0.5f, 0.5f}, {}, {700, 320}}, "ui/panel");
    makeText(world, panel, "Message", {{0.5f, 0.35f}, {}, {640, 80}}, "Multiplayer rooms are not open yet", 36);
    engine::SceneManager& scenes = engine.scenes();
    makeButton(world, panel, "BackButton", {{0.5f, 0.75f}, {}, {260, 84}}, "Back",
               [&scenes] { scenes.load(kMainMenu.buildIndex); });
}

} // namespace quorzy::scenes
