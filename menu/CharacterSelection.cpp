/*
 * Keeps the panel in step with the saved choice, unlocks and peanut balance: the preferences are
 * the source, and each change is written there as well as shown. Selecting and unlocking both
 * refuse an index outside the character list with a log line. A purchase runs in a fixed order:
 * check, pay and unlock, save, redraw, then report to the backend.
 */
#include "menu/CharacterSelection.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UI.h"
#include "menu/MainMenuScript.h"
#include "menu/PeanutsLine.h"
#include "names/SavedKeys.h"
#include "net/NetworkAPImanager.h"

#include <string>

namespace quorzy {

namespace {
// An index outside the list and a null entry both come back as null, so callers have one case to
// handle.
template <typename T> T* entry(const std::vector<T*>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)] : nullptr;
}
void show(engine::Object* o, bool shown) {
    if (o) o->setActive(shown);
}
} // namespace

void CharacterSelection::onFirstActive() {
    const int chosen = engine().prefs().getInt(keys::kCharacter);
    // Exactly the chosen character carries the mark, character 0 included.
    for (int i = 0; i < static_cast<int>(playersMark.size()); ++i) show(entry(playersMark, i), i == chosen);
    for (int i = 0; i < static_cast<int>(lockImage.size()); ++i) showLock(i, !unlocked(i));
}

void CharacterSelection::onEnable() { showBalance(engine().prefs().getInt(keys::kTotalPeanuts)); }

bool CharacterSelection::unlocked(int index) const {
    return !entry(lockImage, index) || engine().prefs().getInt(keys::characterUnlocked(index)) == 1;
}

bool CharacterSelection::known(int index, const char* operation) const {
    // playersMark sets the valid range; lockImage cannot stand in for it by its entries, since a
    // null there is a valid character.
    if (index >= 0 && index < static_cast<int>(playersMark.size())) return true;
    engine().log().line(std::string("CharacterSelection: ") + operation + " of unknown character " +
                        std::to_string(index));
    return false;
}

void CharacterSelection::SelectCharacter(int index) {
    if (!known(index, "selection")) return;
    // Clearing every mark first leaves one at most, whichever character was chosen before.
    for (engine::Object* mark : playersMark) show(mark, false);
    if (MainMenuScript* menu = MainMenuScript::Instance; menu && menu->audioClip) menu->audioClip->playOneShot(click);
    show(entry(playersMark, index), true);
    engine::Preferences& prefs = engine().prefs();
    prefs.setInt(keys::kCharacter, index);
    prefs.save();
}

void CharacterSelection::UnlockCharacter(int playerNum) {
    // Already unlocked (a second press of the price button, say): the character is not paid for again.
    if (!known(playerNum, "unlock") || unlocked(playerNum)) return;
    engine::Preferences& prefs = engine().prefs();
    const int balance = prefs.getInt(keys::kTotalPeanuts);
    // A balance of exactly 5 is enough and leaves 0; with 4 the press does nothing.
    if (balance < kPrice) return;
    const int left = balance - kPrice;
    // The payment and the unlock are both set before the save below, so one write carries the two
    // together.
    prefs.setInt(keys::kTotalPeanuts, left);
    prefs.setInt(keys::characterUnlocked(playerNum), 1);
    // Peanuts are the game's currency: the purchase is on disk before anything else happens.
    prefs.save();
    showLock(playerNum, false);
    showBalance(left);
    // Sends the new balance, not the price paid. Without a manager the purchase still stands
    // locally.
    if (NetworkAPImanager* api = NetworkAPImanager::instance) api->UpdateData(std::string(keys::kTotalPeanuts), left);
}

// Set-up and purchase both go through here, so the lock, the price and the select control cannot
// disagree.
void CharacterSelection::showLock(int index, bool locked) {
    show(entry(lockImage, index), locked);
    show(entry(requiredValueButton, index), locked);
    if (engine::UIButton* select = entry(selectButton, index)) select->interactable = !locked;
}

void CharacterSelection::showBalance(int balance) {
    if (peanuts) peanuts->text = peanutsLine(balance);
}

} // namespace quorzy
