/*
 * Runs the boss from its shield phase to its death. onFirstActive picks a look, a height and a
 * first target and schedules StartShooting; from then on update moves the boss leg by leg, and the
 * end of each leg swaps the emitter. Bullets come in through onCollisionBegin to GetHit and
 * grenades through GetHitByGrenade, and both can end in die, which pays out the rewards once and
 * removes the boss. place_ holds the position to keep: code that moves the boss must write it too,
 * or holdPlace undoes the move.
 */
#include "game/boss/BossScript.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Preferences.h"
#include "engine/random/Random.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/Modes.h"
#include "game/ObjectTests.h"
#include "game/ProgressReport.h"
#include "game/SpawnerScript.h"
#include "game/ZerazuScript.h"
#include "game/boss/ShieldPulse.h"
#include "game/score/ScoreAddingManager.h"
#include "names/SavedKeys.h"
#include "names/Tags.h"

#include <algorithm>
#include <cmath>

namespace quorzy {

namespace {

// GetHit compares the bar as update last drew it, so the hit being handled is not yet in it. With
// an update between hits, the ninth hit still reads 0.2 and the tenth reads 0.1, which is under
// this limit.
constexpr float kDeathBar = 0.15f;
constexpr int kLetters = 4;
constexpr int kBulletKillHearts = 4, kGrenadeKillHearts = 2;

} // namespace

void BossScript::onFirstActive() {
    engine::Random& random = engine().random();
    if (alienImage && !allAlienSprites.empty())
        alienImage->sprite =
            allAlienSprites[static_cast<std::size_t>(random.range(0, static_cast<int>(allAlienSprites.size())))];
    object().localPosition.y = random.range(minYPosition, maxYPosition);
    // Taken after the random height is set, since holdPlace restores this value from the first
    // update on.
    place_ = object().localPosition;
    SetNewTargetPosition();
    for (engine::Object* emitter : emitters) emitter->setActive(false);
    invoke("StartShooting", kShieldSeconds, [this] { StartShooting(); });
}

// Picks a height and gives the leg a duration that grows with its distance. With the default
// values, a leg of 1.5 units in a span of 3 has ratio 0.5 and takes 2 s; equal height limits give
// ratio 0 and the shortest duration, without dividing by zero.
void BossScript::SetNewTargetPosition() {
    newYPosition = engine().random().range(minYPosition, maxYPosition);
    const float span = maxYPosition - minYPosition;
    const float ratio = span > 0 ? engine::clamp01(std::abs(newYPosition - object().localPosition.y) / span) : 0;
    moveDuration = minMoveDuration + (maxMoveDuration - minMoveDuration) * ratio;
    timer = 0;
}

// start is set before the emitter check, so a boss with no emitters still moves and can be hurt.
void BossScript::StartShooting() {
    start = true;
    if (shield) shield->setActive(false);
    if (auto* animation = object().getComponent<ShieldPulse>()) animation->setEnabled(false);
    if (emitters.empty()) return;
    currentEmitter = engine().random().range(0, static_cast<int>(emitters.size()));
    emitters[static_cast<std::size_t>(currentEmitter)]->setActive(true);
}

void BossScript::update(float dt) {
    holdPlace();
    if (start) move(dt);
    if (heartsParent && !heartsParent->children().empty())
        if (auto* bar = heartsParent->children()[0]->getComponent<engine::UIImage>())
            bar->fillAmount = static_cast<float>(health) / static_cast<float>(kFullHealth);
}

void BossScript::physicsStep(float) {
    holdPlace();
    // Clears the speed that bullet impacts gave the body, so a push does not carry on into later
    // steps.
    if (auto* body = object().getComponent<engine::RigidBody>()) body->setVelocity({0, 0});
}

void BossScript::holdPlace() {
    // The bullets that strike the body push it; the boss keeps its horizontal place beside the spawner
    // and moves up and down only by its legs.
    object().localPosition = place_;
}

engine::Vec3 BossScript::seenPosition() const {
    // The body may sit apart from the root, which stays at the spawn point.
    return alienImage ? alienImage->object().position() : object().position();
}

// The fraction t is applied to the distance still left, not to the whole leg, so the boss eases
// away from its start. The first frame of a leg has t 0 and does not move. A leg ends without
// snapping to its target; the next one is measured from the height reached.
void BossScript::move(float dt) {
    const float t = moveDuration > 0 ? engine::clamp01(timer / moveDuration) : 1;
    float& y = object().localPosition.y;
    y += t * (newYPosition - y);
    place_.y = y;
    timer += dt;
    if (timer >= moveDuration) {
        switchEmitter();
        SetNewTargetPosition();
    }
}

void BossScript::switchEmitter() {
    if (emitters.empty()) return;
    // The new draw may repeat the same emitter, so the old one goes off first; the other order
    // could leave none on.
    emitters[static_cast<std::size_t>(currentEmitter)]->setActive(false);
    currentEmitter = engine().random().range(0, static_cast<int>(emitters.size()));
    emitters[static_cast<std::size_t>(currentEmitter)]->setActive(true);
}

void BossScript::onCollisionBegin(engine::Object& other) {
    if (other.tag != tags::kBullet) return;
    if (nameContains(other.name, "Drone"))
        GetHit(other, true, false);
    else
        GetHit(other, false, nameContains(other.name, "Helper"));
}

float BossScript::barFill() const {
    if (!heartsParent || heartsParent->children().empty()) return static_cast<float>(health) / kFullHealth;
    const auto* bar = heartsParent->children()[0]->getComponent<engine::UIImage>();
    return bar ? bar->fillAmount : static_cast<float>(health) / kFullHealth;
}

void BossScript::GetHit(engine::Object& bullet, bool drone, bool pet) {
    engine::World& world = object().world();
    if (dead_) {
        world.destroy(bullet);
        return;
    }
    if (!start) {
        play(shieldAudioClip);
        world.destroy(bullet);
        return;
    }
    health = std::max(0, health - 1);
    copyEffect(hitEffect);
    play(hitAudioClip);
    world.destroy(bullet);
    if (barFill() <= kDeathBar) die(Kill::Bullet, drone, pet);
}

// Does not test start, so a grenade also kills during the shield phase. Once the boss is dead this
// returns early and leaves the grenade in the world.
void BossScript::GetHitByGrenade(engine::Object& grenade) {
    if (dead_) return;
    health = 0;
    copyEffect(hitEffect);
    play(hitAudioClip);
    object().world().destroy(grenade);
    die(Kill::Grenade, false, false);
}

void BossScript::die(Kill kill, bool drone, bool pet) {
    // A second killing blow in the same frame (a grenade and a bullet, two bullets) rewards nothing more.
    dead_ = true;
    play(dieAudioClip);
    copyEffect(dieEffect);
    if (ss) ss->bossBattle = false;
    engine().log().line("BossDeath");
    if (ScoreAddingManager* score = ScoreAddingManager::instance) score->AddScore();
    if (kill == Kill::Bullet)
        for (const char* name : {"Cyborg Killer", "Cyborg Slayer", "Cyborg Assassin"}) progress::achievement(name, 1);
    // Must be read before dropPickup, which branches on it.
    checkMode = engine().prefs().getString(keys::kMode);
    dropPickup(kill);
    if (kill == Kill::Grenade)
        progress::mission("Kill Cyborg with bomb");
    else if (drone)
        progress::mission("Kill Cyborg with Drone");
    else if (pet)
        progress::mission("Kill Cyborg with moon pet");
    object().world().destroy(object());
}

void BossScript::dropPickup(Kill kill) {
    engine::Log& log = engine().log();
    if (checkMode == modes::kFree) {
        log.line(checkMode);
        if (power.size() > 1) drop(power[1]);
        return;
    }
    if (checkMode == modes::kCollab) {
        log.line(checkMode);
        return;
    }
    if (!modes::collectsMegaLetters(checkMode) || !powerOnce) return;
    log.line(checkMode);
    powerOnce = false;
    ZerazuScript* avatar = ZerazuScript::instance;
    if (!avatar) return;
    const int count = avatar->MegaLetterCount;
    // A completed word the spawner has not cleared yet has no next letter; that draw drops nothing.
    const auto nextLetter = [&] {
        if (count >= 0 && count < static_cast<int>(megaletters.size()))
            drop(megaletters[static_cast<std::size_t>(count)]);
    };
    // Half of the draws weigh the avatar's Health: after a bullet kill, Health 5 gives the next
    // letter while 4 gives power[1]; after a grenade kill, 3 is already enough for a letter.
    if (engine().random().range(0, 2) == 1) {
        const int hearts = kill == Kill::Bullet ? kBulletKillHearts : kGrenadeKillHearts;
        if (avatar->Health > hearts)
            nextLetter();
        else if (power.size() > 1)
            drop(power[1]);
        return;
    }
    // The other half ignores Health. With four letters held it drops nothing, hides up to four
    // panel slots and starts the count again.
    if (count < kLetters) {
        nextLetter();
        return;
    }
    if (avatar->megaTextPanel) {
        const auto& slots = avatar->megaTextPanel->children();
        for (std::size_t i = 0; i < slots.size() && i < kLetters; ++i) slots[i]->setActive(false);
    }
    avatar->MegaLetterCount = 0;
    avatar->numberOfBullets = 0;
}

void BossScript::drop(const engine::Template& pickup) {
    if (!pickup) return;
    engine::Object& dropped = object().world().instantiate(pickup, seenPosition());
    dropped.setRotation(0);
}

void BossScript::copyEffect(const engine::Template& effect) {
    if (!effect) return;
    engine::World& world = object().world();
    engine::Object& copy = world.instantiate(effect, seenPosition());
    copy.setRotation(object().rotation());
    world.destroy(copy, kEffectSeconds);
}

void BossScript::play(const engine::AudioClip& clip) {
    if (clip.empty()) return;
    if (auto* audio = object().getComponent<engine::AudioSource>()) audio->playOneShot(clip);
}

} // namespace quorzy
