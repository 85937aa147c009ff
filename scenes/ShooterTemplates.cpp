/*
 * Sets up a shooter wave as three children of the camera, so their places are relative to it and
 * move with the view. The spawner receives the aim point and three templates, which are functions
 * that build an enemy in a given world when called. Each enemy in turn carries a template for its
 * bullets, so building the wave creates no enemy or bullet yet.
 */
#include "scenes/ShooterTemplates.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/hostiles/BeachEnemySpawner.h"
#include "game/hostiles/SpaceBullets2.h"
#include "game/hostiles/SpaceShooterEnemy.h"
#include "game/hostiles/SpaceShooterEnemy2.h"
#include "game/hostiles/SpaceShooterEnemy3.h"
#include "names/Tags.h"
#include "scenes/LevelTemplates.h"
#include "scenes/PowerUpTemplates.h"

#include <string>

namespace quorzy::scenes {

using engine::Object;
using engine::World;

namespace {

// Along the camera's x: the enemies post 1.5 left of the parent (inside the view) and leave 1.5 right
// of it; they appear just short of that, at the view's edge.
constexpr engine::Vec3 kParentPlace{3.2f, 0, 10};
// At x = 3.2 + 1.45 = 4.65 this is 0.05 short of 4.7, where the enemies leave. Moving the parent
// moves the spawner along with it.
constexpr engine::Vec3 kSpawnerPlace{kParentPlace.x + 1.45f, 0.1f, 10};
constexpr engine::Vec3 kAimPoint{-2.5f, 0.4f, 10}; // the avatar flies 2.5 behind the view's centre
constexpr engine::Vec2 kEnemySize{0.8f, 0.6f};

engine::Template shooterBullet() {
    // The plain bullet template is made once and kept in the closure; each call builds a fresh
    // bullet from it and adds the shooters' own behaviour.
    return [base = bulletTemplate("ShooterBullet", "bullets/enemy_bullet", 0.09f)](World& world) -> Object& {
        Object& b = base(world);
        b.addComponent<SpaceBullets2>();
        return b;
    };
}

// The enemy kinds differ only in name, sprite and behaviour component. A Kind must be a component
// with a `myFireBullet` member that takes a template.
template <class Kind> engine::Template shooter(std::string name, std::string sprite) {
    // Name, sprite and bullet template are owned by the closure, so the template still works after
    // buildShooterWave has returned.
    return [name = std::move(name), sprite = std::move(sprite), bullet = shooterBullet()](World& world) -> Object& {
        Object& enemy = makeSprite(world, nullptr, name, sprite, kEnemySize, kObstacleLayer);
        enemy.tag = tags::kEnemy;
        auto& reach = enemy.addComponent<engine::CircleCollider>();
        reach.radius = 0.28f;
        reach.isTrigger = true;
        enemy.addComponent<Kind>().myFireBullet = bullet;
        return enemy;
    };
}

} // namespace

void buildShooterWave(World& world, Object& camera) {
    Object& parent = world.create("SpawnParent", &camera);
    parent.tag = tags::kSpawnParent;
    parent.localPosition = kParentPlace;
    Object& aim = world.create("FirePoint", &camera);
    aim.localPosition = kAimPoint;
    Object& point = world.create("BeachEnemySpawner", &camera);
    point.localPosition = kSpawnerPlace;
    auto& spawner = point.addComponent<BeachEnemySpawner>();
    spawner.spawnEnemy = true;
    spawner.firePoint = &aim;
    spawner.SpawnObjects = {shooter<SpaceShooterEnemy>("ShooterEnemy", "shooters/shooter0"),
                            shooter<SpaceShooterEnemy2>("ShooterEnemyTwin", "shooters/shooter1"),
                            shooter<SpaceShooterEnemy3>("ShooterEnemyTriple", "shooters/shooter2")};
}

} // namespace quorzy::scenes
