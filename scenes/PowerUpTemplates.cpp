/*
 * Makes what the avatar fires, wears and collects. Pickups, bullets, the grenade and its blast are
 * templates, functions that build a new object on each call, while equipAvatar builds the lasting
 * parts once and stores pointers to them in the avatar. A gun is put together in three steps:
 * bulletTemplate gives the shot its look and collider, weaponLevel wraps that in a firing pattern,
 * and makeEmitter mounts the pattern on an object.
 */
#include "scenes/PowerUpTemplates.h"

#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/emitter/Emitter.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "game/ZerazuScript.h"
#include "game/powerups/GrenadeScript.h"
#include "game/powerups/HelperScript.h"
#include "names/Tags.h"
#include "scenes/AudioBuilders.h"
#include "scenes/LevelTemplates.h"

#include <string_view>

namespace quorzy::scenes {

using engine::Object;
using engine::World;

namespace {

constexpr float kPickupSize = 0.45f;
constexpr float kPickupSeconds = 12; // a pickup nobody takes leaves once the avatar is long past
constexpr float kGrenadeSize = 0.3f;
constexpr int kLetterSets = 5;
// A bullet of radius 0.07 starting here reaches back to 0.38, clear of a circle of 0.26 like the
// networked player's.
constexpr engine::Vec3 kMuzzle{0.45f, 0, 0}; // ahead of the avatar's own circle
constexpr engine::Vec3 kDronePlace{-0.3f, 0.6f, 0};
constexpr engine::Vec3 kHelperPlace{0, -0.75f, 0};
constexpr float kHelperReach = 0.6f;

// What tells the pickups apart, in static storage: their templates hold only its address, so the copies
// every obstacle takes of its drops neither allocate nor free.
struct PickupLook {
    const char* name;
    std::string_view tag;
    const char* sprite;
};
// The order matters: pickups() takes these by index to fill its letters.
constexpr PickupLook kLetterLooks[] = {{"LetterM", tags::kPower, "powerups/letter_m"},
                                       {"LetterE", tags::kPower, "powerups/letter_e"},
                                       {"LetterG", tags::kPower, "powerups/letter_g"},
                                       {"LetterA", tags::kPower, "powerups/letter_a"}};
constexpr PickupLook kShieldLook{"ShieldPickup", tags::kShield, "powerups/shield_pickup"};
constexpr PickupLook kBombLook{"BombPickup", tags::kBomb, "powerups/bomb_pickup"};
constexpr PickupLook kDroneLook{"DronePickup", tags::kDrone, "powerups/drone_pickup"};
constexpr PickupLook kHeartLook{"LifeHeart", tags::kHeart, "ui/heart"};

// Pass only looks with static storage, like the constants above. The returned function keeps a
// reference, which would dangle if the look were a local or a temporary.
engine::Template pickup(const PickupLook& look) {
    return [&look](World& world) -> Object& {
        Object& p = makeSprite(world, nullptr, look.name, look.sprite, {kPickupSize, kPickupSize}, kPickupLayer);
        p.tag = look.tag;
        auto& circle = p.addComponent<engine::CircleCollider>();
        circle.radius = kPickupSize / 2;
        // A trigger reports the contact without pushing the avatar off its course.
        circle.isTrigger = true;
        world.destroy(p, kPickupSeconds);
        return p;
    };
}

Object& buildBlast(World& world) {
    Object& blast = makeSprite(world, nullptr, "GrenadeBlast", "powerups/blast", {2, 2}, kEffectLayer);
    return blast;
}

Object& buildGrenade(World& world) {
    Object& g = makeSprite(world, nullptr, "grenade", "powerups/grenade", {kGrenadeSize, kGrenadeSize}, kPickupLayer);
    auto& body = g.addComponent<engine::RigidBody>();
    // Without gravity the grenade does not drop as it flies.
    body.gravityScale = 0;
    auto& circle = g.addComponent<engine::CircleCollider>();
    circle.radius = kGrenadeSize / 2;
    circle.isTrigger = true;
    auto& audio = addEffectSource(g);
    auto& script = g.addComponent<GrenadeScript>();
    script.explosionEffect = buildBlast;
    script.explosionSound = {"explosion"};
    // The script points at the audio source on the same object, so the two go away together.
    script.audioSource = &audio;
    return g;
}

// Weapon level n fires n + 1 shots a volley over a wider fan, a little faster each level.
engine::EmitterPattern weaponLevel(int level, const engine::Template& bullet) {
    // Level 0 fires one shot straight ahead every 0.45; level 4 fires five over 32 degrees every
    // 0.25. The interval would reach zero at level 9, so levels have to stay below that. At speed
    // 7 for 1.6 seconds a bullet covers 11.2 units.
    engine::EmitterPattern p;
    p.shotsPerVolley = level + 1;
    p.spreadDegrees = 8.0f * static_cast<float>(level);
    p.cadence = 0.45f - 0.05f * static_cast<float>(level);
    p.bulletSpeed = 7;
    p.bulletLifetime = 1.6f;
    p.bullet = bullet;
    return p;
}

Object& makeEmitter(World& world, Object& parent, std::string name, engine::Vec3 at,
                    const engine::EmitterPattern& pattern) {
    Object& o = world.create(std::move(name), &parent);
    o.localPosition = at;
    o.addComponent<engine::Emitter>().pattern = pattern;
    return o;
}

// Hands the same object back, so a part can be built, hidden and stored in one expression.
Object& hidden(Object& o) {
    o.setActive(false);
    return o;
}

} // namespace

engine::Template bulletTemplate(std::string name, std::string sprite, float radius) {
    // The strings are moved into the function, so the template owns them and can outlive its
    // caller.
    return [name = std::move(name), sprite = std::move(sprite), radius](World& world) -> Object& {
        // For radius 0.07 the picture is 0.182 by 0.14: as high as the collider and a little
        // longer than it.
        Object& b = makeSprite(world, nullptr, name, sprite, {radius * 2.6f, radius * 2}, kEffectLayer);
        b.tag = tags::kBullet;
        b.addComponent<engine::CircleCollider>().radius = radius;
        return b;
    };
}

const Pickups& pickups() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The entries follow the member order of Pickups; since the single pickups share one
    // type, swapping two would still compile.
    static const Pickups all{
        {pickup(kLetterLooks[0]), pickup(kLetterLooks[1]), pickup(kLetterLooks[2]), pickup(kLetterLooks[3])},
        pickup(kShieldLook),
        pickup(kBombLook),
        pickup(kDroneLook),
        pickup(kHeartLook)};
    return all;
}

// Call this once per avatar: weapons and letter images are appended, so a second call would leave
// duplicates in both lists.
void equipAvatar(World& world, ZerazuScript& avatar) {
    Object& self = avatar.object();
    const engine::Template shot = bulletTemplate("ZerazuBullet", "bullets/zerazu_bullet", 0.07f);
    // The index in bullets is the weapon level, so the weapons are added from the lowest up.
    for (int level = 0; level < 5; ++level)
        avatar.bullets.push_back(
            &hidden(makeEmitter(world, self, "Weapon" + std::to_string(level), kMuzzle, weaponLevel(level, shot))));

    Object& drone = hidden(makeSprite(world, &self, "Drone", "powerups/drone", {0.4f, 0.3f}, kAvatarLayer));
    drone.localPosition = kDronePlace;
    // The gun is left active, as only the drone above it is hidden.
    makeEmitter(world, drone, "DroneGun", {0.3f, 0, 0},
                weaponLevel(0, bulletTemplate("DroneBullet", "bullets/drone_bullet", 0.06f)));
    avatar.drone = &drone;

    Object& helper = hidden(makeSprite(world, &self, "Helper", "powerups/helper", {0.36f, 0.36f}, kAvatarLayer));
    helper.localPosition = kHelperPlace;
    helper.addComponent<engine::RigidBody>().type = engine::BodyType::Kinematic;
    auto& reach = helper.addComponent<engine::CircleCollider>();
    // The reach is 1.2 across against a picture of 0.36, so the helper senses things well before
    // they touch it.
    reach.radius = kHelperReach;
    reach.isTrigger = true;
    engine::EmitterPattern helperShots = weaponLevel(0, bulletTemplate("HelperBullet", "bullets/helper_bullet", 0.06f));
    // A longer interval than the 0.45 of weapon level 0, so the helper fires more slowly than the
    // drone.
    helperShots.cadence = 0.7f;
    makeEmitter(world, helper, "HelperGun", {0.25f, 0, 0}, helperShots);
    auto& orbit = helper.addComponent<HelperScript>();
    orbit.target = &self;
    // The line has no parent, unlike the other parts, so it does not follow the avatar by itself.
    // Whoever keeps an avatar across scenes has to keep its line too, as buildNetworkPlayer does.
    orbit.line = &hidden(makeSprite(world, nullptr, "MagnetLine", "powerups/magnet_line", {1, 0.06f}, kPickupLayer));
    avatar.helper = &helper;

    avatar.shield =
        &hidden(makeSprite(world, &self, "ShieldBubble", "powerups/shield_bubble", {0.9f, 0.9f}, kEffectLayer));
    avatar.supershield =
        &hidden(makeSprite(world, &self, "SuperShieldBubble", "powerups/super_shield", {1.0f, 1.0f}, kEffectLayer));
    avatar.SuperShip =
        &hidden(makeSprite(world, &self, "SuperShip", "powerups/super_ship", {1.1f, 0.7f}, kAvatarLayer));
    // This is the build function and not an object: no grenade exists until it is called.
    avatar.grenade = buildGrenade;
    avatar.goldenHeartObj =
        &hidden(makeSprite(world, &self, "GoldenHeart", "ui/golden_heart", {0.25f, 0.225f}, kEffectLayer));
    avatar.goldenHeartObj->localPosition = {0, 0.45f, 0};

    const char* letters[] = {"m", "e", "g", "a"};
    // Stored flat, four letters to a set, so a picture is at set * 4 + letter. Set 2 with "g" is 2
    // * 4 + 2 = 10, "powerups/mega2_g", and the list holds 20.
    for (int set = 0; set < kLetterSets; ++set)
        for (const char* letter : letters)
            avatar.megaImage.push_back("powerups/mega" + std::to_string(set) + "_" + letter);
}

} // namespace quorzy::scenes
