/*
 * Moves a hostile along x, with a sine bob for some, and settles what contact does. What an object
 * is comes from words in its name, tested at the start, on contact and at death, so renaming a
 * template changes its behaviour. A kill runs from onTriggerBegin through shootDown to DieEffect
 * and drop, and the look drawn at the start (checker) decides the pickup.
 */
#include "game/hostiles/SpaceBullets.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/platform/Preferences.h"
#include "engine/random/Random.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "game/Modes.h"
#include "game/ObjectTests.h"
#include "game/ProgressReport.h"
#include "game/score/ScoreAddingManager.h"
#include "names/SavedKeys.h"
#include "names/Tags.h"

#include <cmath>

namespace quorzy {

namespace {

constexpr float kBobChance = 0.5f;
constexpr float kHorizontalBobSpeed = 2;
// Looks above this number drop nothing; dropFor alone would send them to its default, 1.
constexpr int kLastDroppingLook = 27;

// Which of the three drops a look gives: 0 "Invisible", 1 "Quorzy", 2 "Gold".
int dropFor(int look) {
    switch (look) {
    case 1:
    case 6:
    case 7:
    case 10:
    case 11:
    case 14:
    case 16:
    case 17:
    case 19:
    case 21:
    case 23:
    case 25:
    case 26: return 0;
    case 3:
    case 12:
    case 13:
    case 20:
    case 22: return 2;
    default: return 1;
    }
}

constexpr const char* kDropWords[] = {"Invisible", "Quorzy", "Gold"};

void addScore() {
    if (ScoreAddingManager::instance) ScoreAddingManager::instance->AddScore();
}

} // namespace

bool SpaceBullets::named(const char* part) const { return nameContains(object().name, part); }

void SpaceBullets::onFirstActive() {
    // The centre of the bob: update sets y from it outright, so the wave builds up no drift.
    startPos = object().position();
    engine::Random& random = engine().random();
    if (GlompsRenderer && !GlompsSprites.empty()) {
        checker = random.range(0, static_cast<int>(GlompsSprites.size()));
        GlompsRenderer->sprite = GlompsSprites[static_cast<std::size_t>(checker)];
    }
    // About half of the enemies get a bob from this draw; "Horizontal" below gives one regardless,
    // at its own speed.
    if (random.value() < kBobChance && named("Enemy")) vertical = true;
    if (named("Horizontal")) {
        vertical = true;
        verticalSpeed = kHorizontalBobSpeed;
    }
}

void SpaceBullets::update(float dt) {
    // Kept current here because drop reads this field rather than the settings.
    modeCheck = engine().prefs().getString(keys::kMode);
    engine::Object& o = object();
    engine::Vec3 p = o.position();
    p.x -= speed * dt;
    if (vertical) p.y = startPos.y + verticalRange * static_cast<float>(std::sin(engine().time().time * verticalSpeed));
    o.setPosition(p);
}

void SpaceBullets::onTriggerBegin(engine::Object& other) {
    // shootDown hides the object but removes it later, so this stops a second bullet from scoring
    // the same kill again.
    if (!object().activeInHierarchy()) return;
    if (other.tag == tags::kScoreTrigger) addScore();
    const bool bullet = other.tag == tags::kBullet;
    const bool shield = named("Shield");
    // Anything named "Shield" falls only to a bullet with "Helper" in its name; other bullets kill
    // only unshielded enemies.
    if (bullet && named("Enemy") && !shield)
        shootDown();
    else if (bullet && shield && nameContains(other.name, "Helper"))
        shootDown();
    countFireballBlast(other);
}

void SpaceBullets::countFireballBlast(const engine::Object& other) const {
    if (named("Laser") && nameContains(other.name, "Meteoroids")) progress::mission("Blow up 10 fireballs with bombs");
}

void SpaceBullets::shootDown() {
    DieEffect();
    if (auto* audio = object().getComponent<engine::AudioSource>(); audio && !enemydead.empty())
        audio->playOneShot(enemydead);
    // Hidden at once; removed a moment later, as the clean-up zone would, so it never lingers.
    object().setActive(false);
    object().world().destroy(object(), kRemoveSeconds);
    addScore();
}

void SpaceBullets::DieEffect() {
    // Without an effect there is no drop either, but the kill still counts.
    if (dieEffect) {
        engine::Object& o = object();
        engine::World& world = o.world();
        engine::Object& effect = world.instantiate(dieEffect, o.position());
        effect.setRotation(o.rotation());
        world.destroy(effect, kDieEffectSeconds);
        drop();
    }
    // This test and the next can both pass, so a shielded enemy counts towards both groups.
    if (named("Enemy"))
        for (const char* name : {"Zombie Killer", "Zombie Slayer", "Zombie Assassin"}) progress::achievement(name, 1);
    if (named("Shield"))
        for (const char* name : {"Supreme Shield Achievement Normal", "Supreme Shield Achievement Hard",
                                 "Supreme Shield Achievement Easy"})
            progress::achievement(name, 1);
}

void SpaceBullets::drop() {
    if (modeCheck != modes::kPlayAndEarn || checker > kLastDroppingLook || checker < 0) return;
    const int which = dropFor(checker);
    // The number from dropFor indexes both power and kDropWords, so their orders must match: look
    // 12 gives 2, the "Gold" entry.
    const engine::Template& pickup = power[static_cast<std::size_t>(which)];
    if (!pickup) return;
    object().world().instantiate(pickup, object().position());
    engine().log().line(kDropWords[which]);
}

} // namespace quorzy
