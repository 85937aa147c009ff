/*
 * Runs a grenade from its throw to its removal. The fuse and contact with an enemy both lead to
 * Explode, which hides the sprite, widens the trigger circle and leaves the effect, the sound and
 * the removal to a sequence.
 */
#include "game/powerups/GrenadeScript.h"

#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/sequence/Sequence.h"
#include "game/ObjectTests.h"
#include "game/boss/BossScript.h"
#include "names/Tags.h"

namespace quorzy {

void GrenadeScript::onFirstActive() {
    invoke("Explode", kFuseSeconds, [this] { Explode(); });
}

void GrenadeScript::update(float) {
    if (auto* body = object().getComponent<engine::RigidBody>()) body->setVelocity({fireSpeed, 0});
}

void GrenadeScript::onTriggerBegin(engine::Object& other) {
    // Explode does nothing after the first time, so enemies that meet the wider circle later are
    // still destroyed here.
    if (other.tag == tags::kEnemy) {
        Explode();
        other.world().destroy(other);
    }
    if (nameContains(other.name, "Boss"))
        if (auto* boss = componentInParents<BossScript>(other)) boss->GetHitByGrenade(object());
}

void GrenadeScript::Explode() {
    auto* sprite = object().getComponent<engine::SpriteRenderer>();
    // The visible sprite doubles as the mark of a grenade that has not exploded yet; one without a
    // sprite does not explode.
    if (!sprite || !sprite->enabled()) return;
    sprite->setEnabled(false);
    if (auto* circle = object().getComponent<engine::CircleCollider>()) circle->radius = kBlastRadius;
    startSequence(explosion());
}

engine::Sequence GrenadeScript::explosion() {
    co_await engine::endOfFrame();
    engine::World& world = object().world();
    if (explosionEffect) {
        engine::Object& effect = world.instantiate(explosionEffect, object().position());
        effect.setRotation(object().rotation());
        world.destroy(effect, kLingerSeconds);
    }
    if (audioSource) audioSource->playOneShot(explosionSound);
    // The delay keeps the widened circle in the world for another second.
    world.destroy(object(), kLingerSeconds);
}

} // namespace quorzy
