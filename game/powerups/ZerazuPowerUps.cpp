// The avatar's power-ups: weapon levels, the timed shields, the drone, grenades, MEGA letters and the

// Play & Earn boosters.
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UI.h"
#include "game/AdsController.h"
#include "game/ObjectTests.h"
#include "game/ZerazuScript.h"
#include "game/powerups/FullPickupBonus.h"
#include "names/SavedKeys.h"
#include "net/NetworkAPImanager.h"

#include <algorithm>

namespace quorzy {

namespace {

constexpr int kTopWeaponClimb = 4; // letters raise the weapon while numberOfBullets is at most this
constexpr float kShieldSteady = 6, kBoosterShieldSteady = 54;
constexpr int kShieldBlinks = 4, kBoosterShieldBlinks = 6;
constexpr float kGrenadeAngle = 135;
constexpr int kLettersPerSet = 4;

bool shown(const engine::Object* object) { return object && object->activeSelf(); }

// The timed protection: steady, then blinking once a second, then off.
engine::Sequence protect(ZerazuScript& avatar, engine::Object* visual, float steady, int blinks) {
    // The protection lasts steady plus one second per blink: 6 + 4 = 10 s for the ordinary shield
    // and 54 + 6 = 60 s for the booster one.
    setShown(visual, true);
    avatar.isShield = true;
    co_await engine::wait(steady);
    for (int i = 1; i <= blinks; ++i) {
        co_await engine::wait(1);
        setShown(visual, false);
        // The last pass leaves the visual hidden, so it goes out together with the protection.
        if (i < blinks) setShown(visual, true);
    }
    avatar.isShield = false;
}

// The first letter sprite of the set that a level count uses.
int letterSetOffset(int levelCount) {
    // Each set takes four sprites in a row, so level 3 uses 4 to 7 and level 4 uses 8 to 11.
    // Levels without a case of their own, such as 2, use the set at 0.
    switch (levelCount) {
    case 1: return 16;
    case 3: return 4;
    case 4: return 8;
    case 5: return 12;
    default: return 0;
    }
}

struct Booster {
    int cost;
    int button;
};
constexpr Booster kBoosters[] = {{100, 0}, {100, 1}, {1000, 2}};

} // namespace

// Shows exactly one weapon by hiding them all first. The number is held within the list: a
// negative one shows the first weapon and one past the end shows the last.
void ZerazuScript::SetBullets(int number) {
    for (engine::Object* weapon : bullets) setShown(weapon, false);
    if (bullets.empty()) return;
    if (number < 0) number = 0;
    const auto last = bullets.size() - 1;
    setShown(bullets[std::min(static_cast<std::size_t>(number), last)], true);
}

// Shows the weapon at the current count before raising it, so numberOfBullets is the index the
// next climb will show. From 2, weapon 2 appears and the count becomes 3.
void ZerazuScript::climbWeapon() {
    SetBullets(numberOfBullets);
    numberOfBullets += 1;
}

// Leaves only the first weapon showing while boss is set, and none at all otherwise;
// numberOfBullets is not changed.
void ZerazuScript::showWeaponForBossBattle() {
    for (std::size_t i = 0; i < bullets.size(); ++i) setShown(bullets[i], boss && i == 0);
}

void ZerazuScript::Shield() {
    if (shown(shield)) {
        fullPickupBonus();
        return;
    }
    // A second timer would clear isShield after 10 s and so end the longer booster protection
    // early.
    if (shown(supershield)) return;
    startSequence(protect(*this, shield, kShieldSteady, kShieldBlinks));
}

void ZerazuScript::BoosterShield() {
    startSequence(protect(*this, supershield, kBoosterShieldSteady, kBoosterShieldBlinks));
}

void ZerazuScript::Drone() {
    if (shown(drone))
        fullPickupBonus();
    else
        setShown(drone, true);
}

void ZerazuScript::launchGrenade() {
    if (!grenade) return;
    engine::Object& thrown = engine().world().instantiate(grenade, object().position());
    thrown.setRotation(kGrenadeAngle);
}

void ZerazuScript::pickUpMegaLetter(engine::Object& letter) {
    if (audio_) audio_->playOneShot(powerUpClip);
    // The count goes up first because the slot to light and the saved value below both depend on
    // it.
    MegaLetterCount += 1;
    const int offset = letterSetOffset(levelCount);
    if (megaTextPanel) {
        const auto& slots = megaTextPanel->children();
        // All four slots get the sprites of the current set on each pickup, whichever one is lit.
        // At level 3 the slot with index 2 takes sprite 4 + 2 = 6. Slots without a child and
        // sprites past the end of megaImage are skipped.
        for (std::size_t i = 0; i < slots.size() && i < kLettersPerSet; ++i) {
            const std::size_t sprite = static_cast<std::size_t>(offset) + i;
            if (slots[i]->children().empty() || sprite >= megaImage.size()) continue;
            if (auto* image = slots[i]->children()[0]->getComponent<engine::UIImage>())
                image->sprite = megaImage[sprite];
        }
        // A letter beyond the fourth (a set the spawner has not completed yet) has no slot to light.
        const int slot = MegaLetterCount - 1;
        if (slot >= 0 && slot < static_cast<int>(slots.size())) setShown(slots[static_cast<std::size_t>(slot)], true);
    }
    // The climb from 4 still happens and makes the count 5; after that, letters leave the weapon
    // alone.
    if (numberOfBullets <= kTopWeaponClimb) climbWeapon();
    engine().prefs().setInt(keys::kMegaCount, MegaLetterCount);
    engine().world().destroy(letter);
}

// Boosters 1 to 3 are bought with saved peanuts, while 4 asks for an advert and costs nothing
// here. Other numbers are ignored. A balance equal to the cost is enough: 1000 peanuts buy booster
// 3 and leave 0.
void ZerazuScript::boosters(int booster) {
    if (booster == 4) {
        if (AdsController* ads = AdsController::AdsC) ads->WatchAdToGet100Peanuts();
        return;
    }
    if (booster < 1 || booster > 3) return;
    const Booster& b = kBoosters[booster - 1];
    engine::Preferences& prefs = engine().prefs();
    int balance = prefs.getInt(keys::kTotalPeanuts);
    if (balance < b.cost) return;
    const auto button = static_cast<std::size_t>(b.button);
    balance -= b.cost;
    // The lowered balance is saved before the booster takes effect, and the same figure is sent to
    // the network at the end.
    prefs.setInt(keys::kTotalPeanuts, balance);
    prefs.save();
    if (button < boostersButton.size() && boostersButton[button]) boostersButton[button]->interactable = false;
    // Boosters 1 and 3 only set a flag here; 2 acts at once, and SetBullets keeps its weapon index
    // within the list.
    switch (booster) {
    case 1: goldenHeart = true; break;
    case 2: climbWeapon(); break;
    default: boosterShield = true; break;
    }
    if (NetworkAPImanager* api = NetworkAPImanager::instance)
        api->UpdateData(std::string(keys::kTotalPeanuts), balance);
}

} // namespace quorzy
