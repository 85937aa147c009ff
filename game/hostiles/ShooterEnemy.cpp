/*
 * Drives the enemy by its local x: update moves it, stops it at the post, calls the kind's arrive
 * once and starts turnAround, which later restores the speed and flips the direction.
 */
#include "game/hostiles/ShooterEnemy.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "game/hostiles/BeachEnemySpawner.h"
#include "names/Tags.h"

namespace quorzy {

void ShooterEnemy::onFirstActive() {
    if (engine::Object* parent = object().world().findWithTag(tags::kSpawnParent)) object().setParent(parent, true);
    tempSpeed = speed;
}

void ShooterEnemy::update(float dt) {
    engine::Object& self = object();
    // The default speed of -1.2 with movingRight true goes left; after the flip the same speed is
    // negated and goes right.
    self.localPosition.x += (movingRight ? speed : -speed) * dt;
    const float x = self.localPosition.x;
    if (x < kPostX) {
        // Once turned back it keeps its speed, so a short first step home cannot strand it at the post.
        if (!turned_) speed = 0;
        // The enemy stays past the post for the whole wait, so without this flag every frame would
        // fire a volley and start another turn.
        if (!spawned) {
            arrive();
            startSequence(turnAround());
            spawned = true;
        }
    } else if (x > kExitX) {
        if (BeachEnemySpawner* spawner = BeachEnemySpawner::instance) spawner->spawnEnemy = true;
        self.world().destroy(self);
    }
}

engine::Sequence ShooterEnemy::turnAround() {
    co_await engine::wait(kWaitSeconds);
    engine().log().line("Ienumerator");
    speed = tempSpeed;
    movingRight = !movingRight;
    turned_ = true;
}

void ShooterEnemy::fire(float lifetime) {
    if (!myFireBullet) return;
    engine::World& world = object().world();
    engine::Object& bullet = world.instantiate(myFireBullet, object().position());
    bullet.setRotation(0);
    world.destroy(bullet, lifetime);
}

engine::Sequence ShooterEnemy::delayedShot(float lifetime) {
    co_await engine::wait(kShotDelay);
    fire(lifetime);
}

} // namespace quorzy
