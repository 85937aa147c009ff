/*
 * Supplies a factory that assembles a complete boss in the given world. The root holds the rigid
 * body, the effect sound and the BossScript; the visible alien is a child carrying the collider,
 * the shield and the emitters, so these move with it. The script is handed pointers to the parts
 * and the clips, effects and movement limits it works with, so a part added here has to be entered
 * there too.
 */
#include "scenes/BossTemplates.h"

#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/emitter/Emitter.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/boss/BossScript.h"
#include "game/boss/ShieldPulse.h"
#include "scenes/AudioBuilders.h"
#include "scenes/LevelTemplates.h"
#include "scenes/PowerUpTemplates.h"
#include "scenes/UiBuilders.h"

namespace quorzy::scenes {

using engine::Object;
using engine::World;

namespace {

// The body sits this far left of the spawn point, inside the view; the root keeps the spawner's x.
constexpr engine::Vec3 kBodyPlace{-3.8f, 0, 0};
constexpr float kBodyRadius = 0.7f;
// Comes to -0.95, measured from the alien's centre and 0.25 beyond its collider's edge.
constexpr float kMuzzleX = -(kBodyRadius + 0.25f); // bullets leave outside the body's own circle
constexpr int kBarSortOrder = -10;

// One row per emitter. y shifts the muzzle up or down on the body, and aimed chooses between
// following the avatar and firing in a fixed direction.
struct EmitterLook {
    const char* name;
    float y;
    int shots;
    float spread;
    bool aimed;
    float cadence;
    float speed;
};

constexpr EmitterLook kEmitters[] = {{"AimedEmitter", 0, 1, 0, true, 0.5f, 4.5f},
                                     {"FanEmitter", 0.3f, 5, 50, false, 0.9f, 3.5f},
                                     {"TripleEmitter", -0.3f, 3, 24, true, 0.8f, 4}};

// Makes a tinted puff with no parent, so it does not move with the boss or vanish along with it.
Object& buildEffect(World& world, const char* name, float size, engine::Color color) {
    Object& effect = makeSprite(world, nullptr, name, "ui/puff", {size, size}, kEffectLayer);
    effect.getComponent<engine::SpriteRenderer>()->color = color;
    return effect;
}

void buildHealthBar(World& world, Object& boss, BossScript& script) {
    Object& bar = makeImage(world, boss, "BossHealthBar", {{0.5f, 0}, {0, 150}, {420, 30}}, "boss/health_frame");
    // Neither image takes presses, so the bar cannot block a control beneath it.
    bar.getComponent<engine::UIImage>()->raycastTarget = false;
    bar.getComponent<engine::UIRect>()->sortOrder = kBarSortOrder; // under the level's panels
    Object& fill = makeImage(world, bar, "BossHealthFill", {}, "boss/health_fill");
    fill.getComponent<engine::UIRect>()->stretch = true;
    fill.getComponent<engine::UIImage>()->raycastTarget = false;
    script.heartsParent = &bar;
}

} // namespace

engine::Template bossTemplate() {
    // Captures nothing, so it can be called again for a later boss; each call builds fresh
    // objects.
    return [](World& world) -> Object& {
        Object& root = world.create("AlienBoss");
        auto& body = root.addComponent<engine::RigidBody>();
        // Keeps the boss from falling; its height is left to the script's limits below.
        body.gravityScale = 0;
        body.mass = 50;
        addEffectSource(root);
        auto& boss = root.addComponent<BossScript>();

        Object& alien = makeSprite(world, &root, "BossBody", "boss/alien0", {1.6f, 1.6f}, kObstacleLayer);
        // The offset is relative to the root: a root at x = 5 shows the body at 1.2.
        alien.localPosition = kBodyPlace;
        alien.addComponent<engine::CircleCollider>().radius = kBodyRadius;
        boss.alienImage = alien.getComponent<engine::SpriteRenderer>();
        boss.allAlienSprites = {"boss/alien0", "boss/alien1", "boss/alien2"};
        // Parented to the alien and not to the root, so it stays centred on the body. At 2 across
        // it covers the 1.6 sprite.
        boss.shield = &makeSprite(world, &alien, "BossShield", "boss/shield", {2, 2}, kEffectLayer);
        root.addComponent<ShieldPulse>().target = boss.shield;

        const engine::Template shot = bulletTemplate("BossBullet", "bullets/boss_bullet", 0.1f);
        // Looked up when the boss is built, so the avatar has to be in the world by then under
        // this name.
        Object* avatar = world.find("Zerazu");
        for (const EmitterLook& look : kEmitters) {
            Object& e = world.create(look.name, &alien);
            e.localPosition = {kMuzzleX, look.y, 0};
            auto& emitter = e.addComponent<engine::Emitter>();
            // An unaimed emitter gets the fixed angle 180; an aimed one gets 0 and takes its
            // target from aimAt on the next line.
            emitter.pattern = {look.shots, look.spread, look.aimed ? 0.0f : 180.0f, look.cadence, look.speed, 4, shot};
            if (look.aimed) emitter.aimAt = avatar;
            boss.emitters.push_back(&e);
        }
        buildHealthBar(world, root, boss);

        boss.hitAudioClip = {"hit"};
        boss.shieldAudioClip = {"clang"};
        boss.dieAudioClip = {"explosion"};
        // The effects are stored as functions, so nothing is created until one is called with a
        // world.
        boss.hitEffect = [](World& w) -> Object& {
            return buildEffect(w, "BossHitEffect", 0.8f, {1, 0.5f, 0.3f, 0.9f});
        };
        boss.dieEffect = [](World& w) -> Object& {
            return buildEffect(w, "BossDieEffect", 2.2f, {1, 0.8f, 0.3f, 0.9f});
        };
        boss.minYPosition = -0.8f;
        boss.maxYPosition = 2;
        boss.minMoveDuration = 1.2f;
        boss.maxMoveDuration = 3;
        const Pickups& p = pickups();
        // Copies the shared pickup entries, so the boss uses the same letters, shield and bomb as
        // the other users of pickups().
        boss.megaletters = {p.letters.begin(), p.letters.end()};
        boss.power = {p.shield, p.bomb};
        return root;
    };
}

} // namespace quorzy::scenes
