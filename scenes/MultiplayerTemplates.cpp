/*
 * Supplies the objects of a networked session as build functions that are stored now and called
 * later. The controller is given buildRunner, and the runner maps kPlayerTemplateId to
 * buildNetworkPlayer; the waiting room hands the same id to its spawner, which is how a spawn
 * request finds the right builder.
 */
#include "scenes/MultiplayerTemplates.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRigidBodySync.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkSceneManager.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "game/ZerazuScript.h"
#include "game/powerups/HelperScript.h"
#include "multiplayer/NetworkCharacter.h"
#include "multiplayer/NetworkRunnerController.h"
#include "multiplayer/ObjectAuthorityCheker.h"
#include "names/Tags.h"
#include "scenes/AudioBuilders.h"
#include "scenes/LevelScene.h"
#include "scenes/LevelTemplates.h"

namespace quorzy::scenes {

namespace {

constexpr engine::Vec2 kBodySize{0.7f, 0.6f};

engine::Object& buildRunner(engine::World& world) {
    engine::Object& root = world.create("NetworkRunner");
    auto& runner = root.addComponent<net::NetworkRunner>();
    runner.templates[kPlayerTemplateId] = buildNetworkPlayer;
    root.addComponent<net::NetworkSceneManager>();
    return root;
}

} // namespace

engine::Object& buildNetworkPlayer(engine::World& world) {
    engine::Object& player = world.create("NetworkPlayer");
    player.tag = tags::kNetwork;
    player.addComponent<net::NetworkObject>();
    auto& body = player.addComponent<engine::RigidBody>();
    body.type = engine::BodyType::Kinematic; // the host's pose drives it until the level hands it over
    // Gravity and mass do not move a kinematic body; they are set here so that they are ready when
    // its type changes.
    body.gravityScale = 0.5f;
    body.mass = 1;
    // The circle is 0.52 across, less than the 0.7 by 0.6 art, so the picture's edge can overlap
    // an obstacle slightly before there is contact.
    player.addComponent<engine::CircleCollider>().radius = 0.26f;
    player.addComponent<net::NetworkRigidBodySync>();
    addEffectSource(player);

    // From here the order of creation is the child numbering given in the header. A child inserted
    // before Destroyed would shift the ones after it.
    engine::Object& visual = world.create("Visual", &player);
    auto& character = player.addComponent<NetworkCharacter>();
    for (int i = 0; i < kCharacterArtCount; ++i) {
        engine::Object& art = makeSprite(world, &visual, "Character" + std::to_string(i),
                                         "characters/character" + std::to_string(i), kBodySize, kAvatarLayer);
        art.setActive(false);
        // Entry i is the object showing character i, so the art has to be added in number order.
        character.characterObjects.push_back(&art);
    }
    world.create("JumpParticlePos", &player).localPosition = {-0.25f, -0.3f, 0};
    world.create("NamePlate", &player);
    makeSprite(world, &player, "Aura", "ui/puff", {0.9f, 0.9f}, kAvatarLayer - 1)
        .getComponent<engine::SpriteRenderer>()
        ->color = {1, 1, 1, 0.25f};
    makeSprite(world, &player, "Destroyed", "characters/wreck", kBodySize, kAvatarLayer).setActive(false);

    player.addComponent<ObjectAuthorityCheker>();
    auto& avatar = player.addComponent<ZerazuScript>();
    // Switches off only this component; the object stays active, with its networking parts.
    avatar.setEnabled(false);
    // Has to come before the check below, which reads the helper from the avatar and does nothing
    // if there is no helper or no line.
    dressAvatar(world, avatar);
    // The helper's magnet line hangs from the scene root; it travels between scenes with its player.
    if (auto* orbit = avatar.helper ? avatar.helper->getComponent<HelperScript>() : nullptr; orbit && orbit->line)
        orbit->line->dontDestroyOnLoad();
    return player;
}

NetworkRunnerController& buildNetworkRunnerController(engine::World& world) {
    auto& controller = world.create("NetworkRunnerController").addComponent<NetworkRunnerController>();
    controller.networkRunnerTemplate = buildRunner;
    return controller;
}

} // namespace quorzy::scenes
