/*
 * Both builders create objects and wire pointers, callbacks and lists into controller components,
 * which do the work once the scene runs. The waiting room puts the network identity, the spawner
 * and the game manager on one object and sends its two buttons to the game manager. The level
 * starts from the shared level builder, then adds a hub whose controller receives the HUD parts,
 * one shadow slot per player id and two death panels. Lists that go by player id are filled in id
 * order, so an id is also an index.
 */
#include "scenes/MultiplayerScenes.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/net/NetworkObject.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"
#include "multiplayer/GameManager.h"
#include "multiplayer/GettingComponents.h"
#include "multiplayer/MultiPlayerUIController.h"
#include "multiplayer/PlayerSpawnerController.h"
#include "multiplayer/ShadowPlayersMovement.h"
#include "scenes/LevelScene.h"
#include "scenes/LevelTemplates.h"
#include "scenes/MenuScenes.h"
#include "scenes/MultiplayerTemplates.h"
#include "scenes/SceneTable.h"
#include "scenes/TextColors.h"
#include "scenes/Theme.h"
#include "scenes/UiBuilders.h"

#include <string>

namespace quorzy::scenes {

namespace {

using engine::Object;
using engine::World;

// Sets the length of the waiting places, shadow slots and result rows together. The positions
// computed from an id below are laid out for five, so another count needs new offsets as well.
constexpr int kMaxPlayers = 5;
constexpr engine::Vec3 kLevelSpawnPoint{0, 0.5f, 0};
constexpr engine::Vec2 kButton{260, 80};

// The waiting room's places, one per player id, in a row across the view.
std::vector<engine::Vec3> waitingSpots() {
    std::vector<engine::Vec3> spots;
    // Ids 0 to 4 stand at x = -3.2, -1.6, 0, 1.6 and 3.2, which is centred only for five places.
    for (int id = 0; id < kMaxPlayers; ++id) spots.push_back({-3.2f + 1.6f * static_cast<float>(id), -0.4f, 0});
    return spots;
}

// The Home buttons keep a reference to the scene manager, so it has to outlive the scenes it
// loads.
void goHome(engine::SceneManager& scenes) { scenes.load(kMainMenu.buildIndex); }

// A shadow slot: the slot flaps, its first child's second child shows the other player's character.
Object& buildShadowSlot(World& world, Object& camera, int id) {
    Object& slot = world.create("Shadow" + std::to_string(id));
    slot.localPosition = {0, 0, 1};
    // The sideways offset sits on this inner object and not on the slot, because the movement
    // component works on the slot. Id 0 is at -1.2, id 2 in the middle and id 4 at 1.2.
    Object& frame = world.create("Frame", &slot);
    frame.localPosition = {0.6f * static_cast<float>(id - 2), 0, 0}; // side by side, not on top of each other
    // Glow has to be created before Sprite: the character picture is found as the second child,
    // and swapping the two would change the glow instead.
    makeSprite(world, &frame, "Glow", "ui/puff", {0.8f, 0.8f}, kAvatarLayer - 2)
        .getComponent<engine::SpriteRenderer>()
        ->color = {1, 1, 1, 0.2f};
    makeSprite(world, &frame, "Sprite", "characters/character0", {0.7f, 0.6f}, kAvatarLayer - 1)
        .getComponent<engine::SpriteRenderer>()
        ->color = {1, 1, 1, 0.45f};
    slot.addComponent<ShadowPlayersMovement>().cam = &camera;
    // A slot is built for every id, whether or not a player fills it, so each one starts hidden.
    slot.setActive(false);
    return slot;
}

engine::UIButton* buttonOf(Object& button) { return button.getComponent<engine::UIButton>(); }

// This panel is pushed to deathGUI before the challenge panel, so the order of the two calls in
// buildMultiplayerLevel decides their indices.
void buildCompanionPanel(World& world, Object& canvas, MultiPlayerUIController& ui, engine::SceneManager& scenes) {
    Object& panel = makeImage(world, canvas, "CompanionDeathPanel", {{0.5f, 0.5f}, {}, {760, 380}}, "ui/panel");
    makeText(world, panel, "CompanionTitle", {{0.5f, 0.2f}, {}, {680, 60}}, "You crashed", 44, kCreamText);
    ui.respawnText = &makeText(world, panel, "RespawnText", {{0.5f, 0.45f}, {}, {700, 50}},
                               "Back in 10 s while your partner flies", 28, kCreamText);
    ui.CompanionHomeBtn = buttonOf(makeButton(world, panel, "CompanionHomeButton", {{0.5f, 0.78f}, {}, kButton}, "Home",
                                              [&scenes] { goHome(scenes); }));
    panel.setActive(false);
    ui.deathGUI.push_back(&panel);
}

void buildChallengePanel(World& world, Object& canvas, MultiPlayerUIController& ui, engine::SceneManager& scenes) {
    Object& panel = makeImage(world, canvas, "ChallengeDeathPanel", {{0.5f, 0.5f}, {}, {760, 560}}, "ui/panel");
    makeText(world, panel, "ChallengeTitle", {{0.5f, 0.1f}, {}, {680, 60}}, "Results", 44, kCreamText);
    for (int id = 0; id < kMaxPlayers; ++id) {
        // Rows sit at 0.24, 0.35, 0.46, 0.57 and 0.68 of the panel's height. On 560 units the step
        // is about 62, which clears the 48 high texts and leaves room for the Home button at 0.88.
        const float y = 0.24f + 0.11f * static_cast<float>(id);
        ui.playerName.push_back(&makeText(world, panel, "ResultName" + std::to_string(id), {{0.35f, y}, {}, {380, 48}},
                                          "", 28, kCreamText));
        ui.playerScore.push_back(&makeText(world, panel, "ResultScore" + std::to_string(id),
                                           {{0.78f, y}, {}, {200, 48}}, "", 28, kCreamText));
    }
    ui.ChallengeHomeBtn = buttonOf(makeButton(world, panel, "ChallengeHomeButton", {{0.5f, 0.88f}, {}, kButton}, "Home",
                                              [&scenes] { goHome(scenes); }));
    panel.setActive(false);
    ui.deathGUI.push_back(&panel);
}

} // namespace

void buildWaitingScene(engine::Engine& engine) {
    World& world = engine.world();
    Object& canvas = buildMenuBackdrop(world);
    makeText(world, canvas, "WaitingText", {{0.5f, 0.15f}, {}, {900, 70}}, "Waiting for the other players", 44,
             kCreamText);

    Object& room = world.create("WaitingRoom");
    room.addComponent<net::NetworkObject>();
    auto& spawner = room.addComponent<PlayerSpawnerController>();
    // Created before the buttons, since both click handlers hold a reference to it.
    auto& game = room.addComponent<GameManager>();
    spawner.playerNetworkTemplate = kPlayerTemplateId;
    spawner.spawnPoints = waitingSpots();
    spawner.playBtn = &makeButton(world, canvas, "PlayButton", {{0.5f, 0.8f}, {}, kButton}, "Play",
                                  [&game] { game.OnPlayButtonClicked(); });
    // Play starts hidden; the spawner holds the pointer through which it can be shown.
    spawner.playBtn->setActive(false);
    // Measured from the bottom left corner: with a 260 by 80 button the offset leaves a margin of
    // 40 at the side and 30 below.
    makeButton(world, canvas, "WaitingBackButton", {{0, 1}, {170, -70}, kButton}, "Back", [&game] { game.BackBtn(); });
}

void buildMultiplayerLevel(engine::Engine& engine) {
    World& world = engine.world();
    const LevelParts level = buildLevelAround(engine, levelTheme(), nullptr);
    const Hud& hud = level.hud;

    Object& hub = world.create("MultiPlayerUI");
    auto& ui = hub.addComponent<MultiPlayerUIController>();
    ui.introGUI = hud.introPanel;
    ui.heartsParent = hud.heartsParent;
    ui.hearts = hud.hearts;
    ui.cam = level.camera;
    ui.playerSpawnPoint = kLevelSpawnPoint;
    // Built from the same count and naming as the art under the networked player, so a character
    // index means the same picture in both.
    for (int i = 0; i < kCharacterArtCount; ++i)
        ui.charactersSprites.push_back("characters/character" + std::to_string(i));
    for (int id = 0; id < kMaxPlayers; ++id) ui.otherPlayers.push_back(&buildShadowSlot(world, *level.camera, id));
    buildCompanionPanel(world, *hud.canvas, ui, engine.scenes());
    buildChallengePanel(world, *hud.canvas, ui, engine.scenes());

    world.create("GettingComponents").addComponent<GettingComponents>();
}

} // namespace quorzy::scenes
