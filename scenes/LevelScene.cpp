/*
 * Assembles a playable level from a Theme. buildLevel makes the avatar, has buildLevelAround
 * create the camera, scenery, spawners, HUD, score and service objects, then connects the HUD
 * parts to the avatar's script and the buttons to their handlers. buildLevelAround also accepts a
 * null avatar, in which case the camera is told to take its player from the session. Floor, zones
 * and spawn points are children of the camera, so they travel with it and their positions are
 * relative to it. The construction order follows the pointers: what a later step refers to is
 * built earlier.
 */
#include "scenes/LevelScene.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "game/AdsController.h"
#include "game/CameraFollow.h"
#include "game/FocusPause.h"
#include "game/GameUI.h"
#include "game/SpawnerScript.h"
#include "game/ZerazuScript.h"
#include "game/hostiles/SpaceBullets.h"
#include "game/scenery/FloorMoveScript.h"
#include "game/scenery/MovePlanets.h"
#include "game/scenery/ParallexEffectScript.h"
#include "game/scenery/RandomBackgroundScript.h"
#include "game/score/ScoreAddingManager.h"
#include "game/score/ScoreManagerScript.h"
#include "game/spawning/PeanutsSpawner.h"
#include "game/spawning/PipeDestroyerScript.h"
#include "names/Tags.h"
#include "scenes/AudioBuilders.h"
#include "scenes/BoosterButtons.h"
#include "scenes/BossTemplates.h"
#include "scenes/CharacterArt.h"
#include "scenes/LevelHud.h"
#include "scenes/LevelTemplates.h"
#include "scenes/PostProcessBuilders.h"
#include "scenes/PowerUpTemplates.h"
#include "scenes/ProgressionBuilders.h"
#include "scenes/ServiceBuilders.h"
#include "scenes/ShooterTemplates.h"
#include "scenes/Theme.h"
#include "scenes/UiBuilders.h"

namespace quorzy::scenes {

namespace {

using engine::Object;
using engine::Vec2;
using engine::World;

constexpr float kFloorTop = -1.9f;
constexpr float kFloorHeight = 1.2f;
constexpr engine::Vec3 kAvatarStart{0, 0.5f, 0};
constexpr engine::Vec2 kAvatarBodySize{0.7f, 0.6f};
constexpr float kBackgroundScroll = 0.01f; // background widths per second
// Along the camera's x: where obstacles appear, where they score (just behind the avatar, which flies
// 2.5 units behind the view's centre) and where they are cleaned up (out of every view).
constexpr engine::Vec3 kSpawnPoint{7, 0, 10};
// One unit nearer than the obstacles' spawn point.
constexpr engine::Vec3 kBonusSpawnPoint{6, 0, 10};
// With the avatar at -2.5 on this axis, an obstacle reaches the score line half a unit after
// passing the avatar's centre.
constexpr float kScoreTriggerX = -3;
constexpr float kCleanUpX = -8;
constexpr float kZoneHeight = 40; // tall enough for anything that falls while it flies past
// From just ahead of the avatar to past the spawn point: where the fireballs land.
constexpr float kFloorLaserCentreX = 3.5f;
// Centred at 3.5, the laser spans -1 to 8, which takes in the obstacle spawn point at 7 and leaves
// 1.5 units to the avatar's centre.
constexpr float kFloorLaserWidth = 9;

Object& buildCamera(World& world, const Theme& theme) {
    Object& camera = world.create("Main Camera");
    camera.tag = tags::kMainCamera;
    // The avatar starts at x 0, so the camera starts at 2.5. In world terms obstacles then first
    // appear at 9.5 and score at -0.5.
    camera.localPosition = {kAvatarStart.x + 2.5f, 0, -10};
    camera.addComponent<engine::Camera>().background = theme.sky;
    // The background rides with the camera, covers the tallest (tablet) view and scrolls its texture.
    Object& background =
        makeSprite(world, &camera, "Background", theme.sprite("background"), {12, 6}, kBackgroundLayer);
    // The list holds the theme's single background, so there is nothing to choose between.
    background.addComponent<RandomBackgroundScript>().Backgrounds = {theme.sprite("background")};
    background.addComponent<ParallexEffectScript>().speed = kBackgroundScroll;
    return camera;
}

void buildFloor(World& world, Object& camera, const Theme& theme) {
    Object& floor = world.create("Floor", &camera);
    floor.tag = tags::kFloor;
    // The position is the box's centre: -1.9 - 0.6 = -2.5 puts the top edge at -1.9. The local z
    // of 10 cancels the camera's -10, so the floor lies at z 0 like the avatar.
    floor.localPosition = {0, kFloorTop - kFloorHeight / 2, 10};
    floor.addComponent<engine::BoxCollider>().size = {40, kFloorHeight};
    Object& strip = world.create("FloorStrip", &floor);
    strip.addComponent<FloorMoveScript>();
    // The tiles are centred at -3 to 4 repeat lengths, so the strip reaches one length further
    // right than left and keeps cover while it shifts. Each is 0.02 wider than its pitch, and that
    // overlap hides the seams.
    for (int i = 0; i < 8; ++i) {
        Object& tile = makeSprite(world, &strip, "FloorTile", theme.sprite("floor"),
                                  {FloorMoveScript::kRepeatLength + 0.02f, kFloorHeight}, kFloorLayer);
        tile.localPosition.x = FloorMoveScript::kRepeatLength * static_cast<float>(i - 3);
    }
}

// A laser over the floor ahead of the avatar: every fireball that lands on it counts toward the fireball
// mission. It kills nothing and scores nothing; it stays clear of the score and clean-up zones behind.
void buildFloorLaser(World& world, Object& camera) {
    Object& laser =
        makeSprite(world, &camera, "FloorLaser", "powerups/magnet_line", {kFloorLaserWidth, 0.12f}, kFloorLayer + 1);
    laser.getComponent<engine::SpriteRenderer>()->color = {1, 0.35f, 0.2f, 1};
    // The centre is at y -1.82, so the 0.2-high beam reaches from -1.92 to -1.72. It dips just
    // below the floor's top at -1.9, and whatever comes to rest on the floor touches it.
    laser.localPosition = {kFloorLaserCentreX, kFloorTop + 0.08f, 10};
    auto& beam = laser.addComponent<engine::BoxCollider>();
    beam.size = {kFloorLaserWidth, 0.2f};
    // As a trigger the beam reports contact without stopping anything, so fireballs still land on
    // the floor.
    beam.isTrigger = true;
    laser.addComponent<SpaceBullets>();
}

void buildPlanets(World& world, Object& camera, const Theme& theme) {
    const struct {
        const char* sprite;
        engine::Vec3 start;
        float speedFactor;
    } planets[] = {{"planet0", {4, 1.6f, 0}, 1.0f}, {"planet1", {12, 0.6f, 0}, 0.6f}};
    for (const auto& p : planets) {
        // The planets have no parent: as children of the camera they would simply move along with
        // it. They get the camera as a target instead.
        Object& planet = makeSprite(world, nullptr, p.sprite, theme.sprite(p.sprite), {1.2f, 1.2f}, kPlanetLayer);
        planet.localPosition = p.start;
        auto& drift = planet.addComponent<MovePlanets>();
        drift.target = &camera;
        // The second planet has 0.6 of the theme's speed, so the two do not move in step.
        drift.speed = theme.planetSpeed * p.speedFactor;
    }
}

// The effects share one sprite and differ in size and tint. The three functions below have the
// shape of a template, a World in and an Object out, so dressAvatar can assign them directly.
Object& makeEffect(World& world, const char* name, float size, engine::Color color) {
    Object& effect = world.create(name);
    auto& s = effect.addComponent<engine::SpriteRenderer>();
    s.sprite = "ui/puff";
    s.size = {size, size};
    s.sortOrder = kEffectLayer;
    s.color = color;
    return effect;
}

Object& makePuff(World& world) { return makeEffect(world, "JumpParticle", 0.35f, {1, 1, 1, 0.8f}); }
Object& makeHitEffect(World& world) { return makeEffect(world, "HitEffect", 0.7f, {1, 0.45f, 0.35f, 0.9f}); }
Object& makeDieEffect(World& world) { return makeEffect(world, "DieEffect", 1.4f, {1, 0.75f, 0.3f, 0.9f}); }

// The avatar's children, in order: 0 the visual (its child 0 the character's body), 1 where the tap
// effect appears, 2 the wreck shown at death.
Object& buildAvatar(World& world) {
    Object& avatar = world.create("Zerazu");
    avatar.tag = tags::kPlayer;
    avatar.localPosition = kAvatarStart;
    auto& body = avatar.addComponent<engine::RigidBody>();
    body.gravityScale = 0.5f; // sinks slowly before the first tap; the lift in Intro holds it up
    body.mass = 1;
    // Smaller than the 0.7 by 0.6 picture, so the picture's edge can overlap an obstacle without a
    // collision.
    avatar.addComponent<engine::CircleCollider>().radius = 0.26f;
    addEffectSource(avatar);
    // Creation order sets the child indexes listed above; a new child belongs after Destroyed, or
    // those indexes shift.
    Object& visual = world.create("Visual", &avatar);
    makeSprite(world, &visual, "Body", std::string(kCharacters[0].sprite), kAvatarBodySize, kAvatarLayer);
    Object& jumpPos = world.create("JumpParticlePos", &avatar);
    jumpPos.localPosition = {-0.25f, -0.3f, 0};
    makeSprite(world, &avatar, "Destroyed", "characters/wreck", kAvatarBodySize, kAvatarLayer).setActive(false);
    return avatar;
}

// The game-over panel's buttons: continue, the advert offer, restart and the main menu.
void wireDeathPanel(World& world, const Hud& hud) {
    // The advert handler sits on the game-over panel, which starts inactive, while GameUI and
    // FocusPause get an object of their own that does not depend on the panel being shown.
    Object& panel = *hud.deathPanel;
    auto& ads = panel.addComponent<AdsController>();
    ads.ContinueButton = hud.continueButton;
    ads.watchAdButton = hud.watchAdButton;
    ads.NoAdsMsgForPeanuts = hud.noAdsMessage;
    Object& gameUi = world.create("GameUI");
    auto& buttons = gameUi.addComponent<GameUI>();
    gameUi.addComponent<FocusPause>();
    // The click actions hold references to the two components, so both must live as long as the
    // buttons can be clicked.
    hud.continueButton->onClick = [&ads] { ads.WatchAdToContinue(); };
    hud.watchAdButton->onClick = [&ads] { ads.WatchAdToGet100Peanuts(); };
    hud.restartButton->onClick = [&buttons] { buttons.OnClick_RestartBtn(); };
    hud.mainMenuButton->onClick = [&buttons] { buttons.OnClick_MainMenuBtn(); };
}

// A zone is a thin upright trigger, 0.2 wide and 40 high, fixed at x relative to the camera. The
// caller chooses what it does, through the tag or through a component added to the returned
// object.
Object& buildZone(World& world, Object& camera, std::string name, std::string_view tag, float x) {
    Object& zone = world.create(std::move(name), &camera);
    zone.tag = tag;
    zone.localPosition = {x, 0, 10};
    auto& box = zone.addComponent<engine::BoxCollider>();
    box.size = {0.2f, kZoneHeight};
    box.isTrigger = true;
    return zone;
}

SpawnerScript& buildSpawning(World& world, Object& camera, const Theme& theme, const LevelTemplates& templates) {
    Object& spawnPoint = world.create("Spawner", &camera);
    spawnPoint.localPosition = kSpawnPoint;
    auto& spawner = spawnPoint.addComponent<SpawnerScript>();
    spawner.SpawnObjects = templates.obstacles;
    // Obstacles and single peanuts come from this spawner; the bonus peanuts have their own
    // spawner and spawn point below.
    spawner.peanutTemplate = templates.peanut;
    spawner.timeMin = theme.spawnTimeMin;
    spawner.timeMax = theme.spawnTimeMax;
    spawner.voices = {{"powerup"}};
    spawner.boss = bossTemplate();
    addEffectSource(spawnPoint);

    Object& bonus = world.create("PeanutsSpawner", &camera);
    bonus.localPosition = kBonusSpawnPoint;
    bonus.addComponent<PeanutsSpawner>().peanuts = templates.bonusPeanuts;

    buildZone(world, camera, "ScoreTrigger", tags::kScoreTrigger, kScoreTriggerX);
    // This zone acts through its own script rather than a tag, so it stays untagged.
    buildZone(world, camera, "PipeDestroyer", tags::kUntagged, kCleanUpX).addComponent<PipeDestroyerScript>();
    return spawner;
}

void buildScore(World& world, const Hud& hud, SpawnerScript& spawner) {
    Object& manager = world.create("ScoreManager");
    addEffectSource(manager);
    auto& score = manager.addComponent<ScoreAddingManager>();
    // The score manager holds the spawner, which is why buildSpawning returns it and has to run
    // before buildScore.
    score.SS = &spawner;
    score.myScoreText = hud.score;
    score.myHighScoreText = hud.highScore;
    score.peanutPointText = hud.peanutPoints;
    score.gameOverScore = hud.gameOverScore;
    score.peanutPanel = hud.peanutPanel;
    score.score = {"scored"};
    score.peanutScore = {"powerup"};
    score.TenPointsSound = {"powerup"};

    auto& gaps = manager.addComponent<ScoreManagerScript>();
    // The HUD stores the digits units first, so index 0 goes to Units and index 2 to Hundreds.
    gaps.Units = hud.gapDigits[0];
    gaps.Tens = hud.gapDigits[1];
    gaps.Hundreds = hud.gapDigits[2];
    // The sprites are added in order from 0 to 9, so a digit's value is also its index in the
    // list.
    for (int d = 0; d < 10; ++d) gaps.numberSprites.push_back("ui/digits/digit" + std::to_string(d));
}

} // namespace

// Needs an avatar with children named as in buildAvatar, since Destroyed and JumpParticlePos are
// looked up by name.
void dressAvatar(World& world, ZerazuScript& zerazu) {
    Object& avatar = zerazu.object();
    zerazu.FlyAudioClip = {"fly"};
    zerazu.DeathAudioClip = {"death"};
    zerazu.ScoredAudioClip = {"scored"};
    zerazu.hitAudioClip = {"hit"};
    zerazu.powerUpClip = {"powerup"};
    zerazu.hitEffect = makeHitEffect;
    zerazu.dieEffect = makeDieEffect;
    zerazu.destroyed = avatar.findChild("Destroyed");
    zerazu.jumpParticle = makePuff;
    zerazu.jumpParticlePos = avatar.findChild("JumpParticlePos");
    // Keeps the order of kCharacters, so one index means the same character in both lists.
    for (const CharacterArt& character : kCharacters) zerazu.newSprites.emplace_back(character.sprite);
    // Comes last, when the sprite list and the effects are already in place.
    equipAvatar(world, zerazu);
}

LevelParts buildLevelAround(engine::Engine& engine, const Theme& theme, Object* avatar) {
    World& world = engine.world();
    Object& camera = buildCamera(world, theme);
    auto& follow = camera.addComponent<CameraFollow>();
    follow.Player = avatar;
    follow.playerFromSession = avatar == nullptr;
    // Half of the 0.7-wide body, 0.35.
    follow.playerHalfWidth = kAvatarBodySize.x / 2;
    buildFloor(world, camera, theme);
    // The laser serves the fireball mission, so only themes with meteoroids get one.
    if (theme.meteoroids) buildFloorLaser(world, camera);
    buildPlanets(world, camera, theme);
    buildPostProcessVolume(world);

    const LevelTemplates templates = levelTemplates(theme);
    SpawnerScript& spawner = buildSpawning(world, camera, theme, templates);
    if (theme.shooters) buildShooterWave(world, camera);

    // The HUD must exist before the score manager and the connectivity check, which take its texts
    // and its canvas.
    const Hud hud = buildHud(world, theme);
    buildScore(world, hud, spawner);
    buildProgressionManagers(world);
    buildBackendClient(world);
    buildMusic(world, {"music"}, {"gameplay"});
    buildConnectivityCheck(world, *hud.canvas);
    // The camera and the HUD pointers go back to the caller, because the avatar's script still has
    // to be connected to them.
    return {&camera, hud};
}

void buildLevel(engine::Engine& engine, const Theme& theme) {
    World& world = engine.world();
    Object& avatar = buildAvatar(world);
    // The avatar moves before the camera follows it in each frame's updates.
    auto& zerazu = avatar.addComponent<ZerazuScript>();
    const LevelParts level = buildLevelAround(engine, theme, &avatar);
    const Hud& hud = level.hud;
    zerazu.IntroGUI = hud.introPanel;
    zerazu.heartsParent = hud.heartsParent;
    zerazu.hearts = hud.hearts;
    zerazu.megaTextPanel = hud.megaPanel;
    zerazu.boosterPanel = hud.boosterPanel;
    zerazu.peanutsText = hud.peanuts;
    zerazu.MACompletionPanel = hud.completionPopup;
    zerazu.DeathGUI = hud.deathPanel;
    wireDeathPanel(world, hud);
    // The body sprite is two levels down, under Visual. Both names must match those in
    // buildAvatar, as the first result is dereferenced.
    zerazu.player = avatar.findChild("Visual")->findChild("Body");
    zerazu.cam = level.camera;
    // Called after the player, camera and HUD fields are set, because it ends by equipping the
    // avatar.
    dressAvatar(world, zerazu);
    buildBoosterButtons(world, *hud.boosterPanel, zerazu);
    // The start action keeps a reference to the avatar's script, so the script must outlive the
    // button.
    makeButton(world, *hud.boosterPanel, "BoosterStartButton", {{0.5f, 0.8f}, {}, {240, 80}}, "Start",
               [&zerazu] { zerazu.CloseBoosterPanel(); });
}

} // namespace quorzy::scenes
