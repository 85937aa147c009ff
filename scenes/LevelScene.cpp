#include "scenes/LevelScene.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "game/CameraFollow.h"
#include "game/GameUI.h"
#include "game/SpawnerScript.h"
#include "game/ZerazuScript.h"
#include "game/scenery/FloorMoveScript.h"
#include "game/scenery/MovePlanets.h"
#include "scenes/Theme.h"
#include "scenes/LevelHud.h"
#include "scenes/ProgressionBuilders.h"
#include "scenes/UiBuilders.h"

namespace quorzy::scenes {

namespace {

using engine::Object;
using engine::Vec2;
using engine::World;

constexpr int kCharacterCount = 4;
constexpr float kFloorTop = -1.9f;
constexpr float kFloorHeight = 1.2f;
constexpr engine::Vec3 kAvatarStart{0, 0.5f, 0};

// Sort orders of the world layers.
enum Layer { kBackgroundLayer = -100, kPlanetLayer = -50, kFloorLayer = 10, kAvatarLayer = 50, kEffectLayer = 60 };

Object& addSprite(World& world, Object* parent, std::string name, std::string sprite, Vec2 size, int layer) {
    Object& o = world.create(std::move(name), parent);
    auto& s = o.addComponent<engine::SpriteRenderer>();
    s.sprite = std::move(sprite);
    s.size = size;
    s.sortOrder = layer;
    return o;
}

Object& buildCamera(World& world, const Theme& theme) {
    Object& camera = world.create("Main Camera");
    camera.tag = "MainCamera";
    camera.localPosition = {kAvatarStart.x + 2.5f, 0, -10};
    camera.addComponent<engine::Camera>().background = theme.sky;
    // The background rides with the camera and covers the tallest (tablet) view.
    addSprite(world, &camera, "Background", theme.sprite("background"), {12, 6}, kBackgroundLayer);
    return camera;
}

void buildFloor(World& world, Object& camera, const Theme& theme) {
    Object& floor = world.create("Floor", &camera);
    floor.tag = "Floor";
    floor.localPosition = {0, kFloorTop - kFloorHeight / 2, 10};
    floor.addComponent<engine::BoxCollider>().size = {40, kFloorHeight};
    Object& strip = world.create("FloorStrip", &floor);
    strip.addComponent<FloorMoveScript>();
    for (int i = 0; i < 8; ++i) {
        Object& tile = addSprite(world, &strip, "FloorTile", theme.sprite("floor"),
                                 {FloorMoveScript::kRepeatLength + 0.02f, kFloorHeight}, kFloorLayer);
        tile.localPosition.x = FloorMoveScript::kRepeatLength * static_cast<float>(i - 3);
    }
}

void buildPlanets(World& world, Object& camera, const Theme& theme) {
    const struct {
        const char* sprite;
        engine::Vec3 start;
        float speedFactor;
    } planets[] = {{"planet0", {4, 1.6f, 0}, 1.0f}, {"planet1", {12, 0.6f, 0}, 0.6f}};
    for (const auto& p : planets) {
        Object& planet = addSprite(world, nullptr, p.sprite, theme.sprite(p.sprite), {1.2f, 1.2f}, kPlanetLayer);
        planet.localPosition = p.start;
        auto& drift = planet.addComponent<MovePlanets>();
        drift.target = &camera;
        drift.speed = theme.planetSpeed * p.speedFactor;
    }
}

Object& makePuff(World& world) {
    Object& puff = world.create("JumpParticle");
    auto& s = puff.addComponent<engine::SpriteRenderer>();
    s.sprite = "ui/puff";
    s.size = {0.35f, 0.35f};
    s.sortOrder = kEffectLayer;
    s.color = {1, 1, 1, 0.8f};
    return puff;
}

Object& buildAvatar(World& world) {
    Object& avatar = world.create("Zerazu");
    avatar.tag = "Player";
    avatar.localPosition = kAvatarStart;
    auto& body = avatar.addComponent<engine::RigidBody>();
    body.gravityScale = 0.5f; // sinks slowly before the first tap; the lift in Intro holds it up
    body.mass = 1;
    avatar.addComponent<engine::CircleCollider>().radius = 0.26f;
    avatar.addComponent<engine::AudioSource>();
    addSprite(world, &avatar, "Body", "characters/character0", {0.7f, 0.6f}, kAvatarLayer);
    Object& jumpPos = world.create("JumpParticlePos", &avatar);
    jumpPos.localPosition = {-0.25f, -0.3f, 0};
    return avatar;
}

} // namespace

void buildLevel(engine::Engine& engine, const Theme& theme) {
    World& world = engine.world();
    Object& avatar = buildAvatar(world);
    // The avatar moves before the camera follows it in each frame's updates.
    auto& zerazu = avatar.addComponent<ZerazuScript>();
    Object& camera = buildCamera(world, theme);
    auto& follow = camera.addComponent<CameraFollow>();
    follow.Player = &avatar;
    buildFloor(world, camera, theme);
    buildPlanets(world, camera, theme);

    Object& spawner = world.create("Spawner", &camera);
    spawner.localPosition = {7, 0, 10};
    spawner.addComponent<SpawnerScript>();

    Object& gameUi = world.create("GameUI");
    gameUi.addComponent<GameUI>();

    const Hud hud = buildHud(world, theme);
    buildProgressionManagers(world);
    zerazu.FlyAudioClip = {"fly"};
    zerazu.DeathAudioClip = {"death"};
    zerazu.ScoredAudioClip = {"scored"};
    zerazu.hitAudioClip = {"hit"};
    zerazu.powerUpClip = {"powerup"};
    zerazu.IntroGUI = hud.introPanel;
    zerazu.heartsParent = hud.heartsParent;
    zerazu.hearts = hud.hearts;
    zerazu.megaTextPanel = hud.megaPanel;
    zerazu.boosterPanel = hud.boosterPanel;
    zerazu.peanutsText = hud.peanuts;
    zerazu.MACompletionPanel = hud.completionPopup;
    zerazu.jumpParticle = makePuff;
    zerazu.jumpParticlePos = avatar.findChild("JumpParticlePos");
    zerazu.player = avatar.findChild("Body");
    zerazu.cam = &camera;
    for (int i = 0; i < kCharacterCount; ++i) zerazu.newSprites.push_back("characters/character" + std::to_string(i));

    makeButton(world, *hud.boosterPanel, "BoosterStartButton", {{0.5f, 0.8f}, {}, {240, 80}}, "Start",
               [&zerazu] { zerazu.CloseBoosterPanel(); });
}

} // namespace quorzy::scenes
