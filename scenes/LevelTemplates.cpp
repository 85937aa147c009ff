#include "scenes/LevelTemplates.h"

#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "game/hostiles/MateoroidEnemy.h"
#include "game/hostiles/SpaceBullets.h"
#include "names/Tags.h"
#include "scenes/AudioBuilders.h"
#include "scenes/PowerUpTemplates.h"
#include "scenes/Theme.h"

#include <array>
#include <span>

namespace quorzy::scenes {

using engine::Object;
using engine::World;

namespace {

constexpr float kGapHeight = 1.4f;
constexpr engine::Vec2 kPipeSize{0.6f, 4};
constexpr engine::Vec2 kGlompSize{0.6f, 0.6f};
constexpr float kGlompRadius = 0.24f;
constexpr float kPeanutSize = 0.4f;
// Groups that nothing else removes leave on their own once the avatar is long past.
constexpr float kBonusGroupSeconds = 20;

void addTrigger(Object& o, engine::Vec2 size) {
    auto& box = o.addComponent<engine::BoxCollider>();
    box.size = size;
    box.isTrigger = true;
}

void addCircleTrigger(Object& o, float radius) {
    auto& circle = o.addComponent<engine::CircleCollider>();
    circle.radius = radius;
    circle.isTrigger = true;
}

Object& buildPeanut(World& world, Object* parent) {
    Object& peanut = makeSprite(world, parent, "Peanut", "ui/peanut", {kPeanutSize, kPeanutSize}, kPickupLayer);
    peanut.tag = tags::kPeanut;
    addCircleTrigger(peanut, kPeanutSize / 2);
    return peanut;
}

Object& buildBonusPeanuts(World& world) {
    Object& group = world.create("BonusPeanuts");
    const engine::Vec2 places[] = {{0, 0}, {0.6f, 0.3f}, {1.2f, 0.5f}, {1.8f, 0.3f}, {2.4f, 0}};
    for (engine::Vec2 at : places) buildPeanut(world, &group).localPosition = {at.x, at.y, 0};
    world.destroy(group, kBonusGroupSeconds);
    return group;
}

Object& buildExplosion(World& world) {
    Object& effect = makeSprite(world, nullptr, "EnemyExplosion", "ui/puff", {0.7f, 0.7f}, kEffectLayer);
    effect.getComponent<engine::SpriteRenderer>()->color = {1, 0.6f, 0.2f, 0.9f};
    return effect;
}

// A column with a gap: the root is the gap ("Pipeblank"), the two halves kill ("Enemy").
engine::Template pipes(const Theme& theme) {
    return [sprite = theme.sprite("pipe")](World& world) -> Object& {
        Object& root = world.create("Pipes");
        root.tag = tags::kPipeblank;
        addTrigger(root, {0.2f, kGapHeight});
        root.addComponent<SpaceBullets>();
        const float halfReach = kGapHeight / 2 + kPipeSize.y / 2;
        for (const float side : {1.0f, -1.0f}) {
            Object& half =
                makeSprite(world, &root, side > 0 ? "PipeTop" : "PipeBottom", sprite, kPipeSize, kObstacleLayer);
            half.tag = tags::kEnemy;
            half.localPosition.y = side * halfReach;
            half.localRotation = side > 0 ? 180.0f : 0.0f;
            addTrigger(half, {kPipeSize.x - 0.06f, kPipeSize.y});
        }
        return root;
    };
}

// The Play & Earn drops by look: "Invisible" gives a shield, "Quorzy" a drone (or a bomb), "Gold" a heart.
using Drops = std::array<engine::Template, 3>;

// A flying creature that kills on contact; the name decides how it moves and what shoots it down.
engine::Template glomp(const Theme& theme, std::string name, engine::Color tint, const Drops& drops) {
    return [name = std::move(name), tint, looks = std::span(theme.glompLooks), drops](World& world) -> Object& {
        Object& root = makeSprite(world, nullptr, name, looks.front(), kGlompSize, kObstacleLayer);
        root.tag = tags::kEnemy;
        addCircleTrigger(root, kGlompRadius);
        addEffectSource(root);
        auto* look = root.getComponent<engine::SpriteRenderer>();
        look->color = tint;
        auto& flying = root.addComponent<SpaceBullets>();
        flying.GlompsRenderer = look;
        flying.GlompsSprites = looks;
        flying.dieEffect = buildExplosion;
        flying.power = drops;
        flying.enemydead = {"hit"};
        return root;
    };
}

// A fireball falling diagonally through the level.
engine::Template meteoroids(const Theme& theme) {
    return [sprite = theme.sprite("meteoroid")](World& world) -> Object& {
        Object& root = makeSprite(world, nullptr, "FireballMeteoroids", sprite, kGlompSize, kObstacleLayer);
        root.tag = tags::kEnemy;
        addCircleTrigger(root, kGlompRadius);
        root.addComponent<SpaceBullets>();
        root.addComponent<MateoroidEnemy>();
        return root;
    };
}

} // namespace

Object& makeSprite(World& world, Object* parent, std::string name, std::string sprite, engine::Vec2 size, int layer) {
    Object& o = world.create(std::move(name), parent);
    auto& s = o.addComponent<engine::SpriteRenderer>();
    s.sprite = std::move(sprite);
    s.size = size;
    s.sortOrder = layer;
    return o;
}

LevelTemplates levelTemplates(const Theme& theme) {
    LevelTemplates t;
    // Fireballs come second, so MEGA mode sends them as well as Play & Earn.
    t.obstacles = {pipes(theme)};
    if (theme.meteoroids) t.obstacles.push_back(meteoroids(theme));
    // The bobbing kind drops bombs where the others send drones, so bombs are about when a boss comes.
    const Pickups& p = pickups();
    const Drops droneDrops{p.shield, p.drone, p.heart};
    const Drops bombDrops{p.shield, p.bomb, p.heart};
    t.obstacles.push_back(glomp(theme, "GlompEnemy", {1, 1, 1, 1}, droneDrops));
    t.obstacles.push_back(glomp(theme, "ShieldGlompEnemy", {0.6f, 0.8f, 1, 1}, droneDrops));
    t.obstacles.push_back(glomp(theme, "HorizontalGlompEnemy", {1, 0.85f, 0.6f, 1}, bombDrops));
    t.peanut = [](World& world) -> Object& { return buildPeanut(world, nullptr); };
    t.bonusPeanuts = buildBonusPeanuts;
    return t;
}

} // namespace quorzy::scenes
