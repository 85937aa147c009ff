/*
 * Turns saved integers into the settings a run plays by. The switches share one reading, and the
 * run speed also depends on whether a multiplayer game is under way when it is asked for.
 */
#include "game/PlaySettings.h"

#include "engine/platform/Preferences.h"
#include "game/MultiplayerLink.h"
#include "names/SavedKeys.h"

namespace quorzy::play_settings {

namespace {
// Exactly 1 means on; a key that is absent, or holds any other number, reads as off.
bool on(const engine::Preferences& prefs, std::string_view key) { return prefs.getInt(key, 0) == 1; }
} // namespace

bool holdToRise(const engine::Preferences& prefs) { return on(prefs, keys::kHoldToRise); }
bool assistSpeed(const engine::Preferences& prefs) { return on(prefs, keys::kAssistSpeed); }
bool reducedMotion(const engine::Preferences& prefs) { return on(prefs, keys::kReducedMotion); }

float speedFactor(const engine::Preferences& prefs) {
    return assistSpeed(prefs) && !multiplayer::gameStart() ? kAssistSpeedFactor : 1.0f;
}

engine::KeyBindings keyBindings(const engine::Preferences& prefs) {
    const engine::KeyBindings defaults;
    // Each key falls back on its own, so a player who saved only the tap key keeps the default
    // swipe keys.
    return {.tap = prefs.getInt(keys::kTapKey, defaults.tap),
            .swipeLeft = prefs.getInt(keys::kSwipeLeftKey, defaults.swipeLeft),
            .swipeRight = prefs.getInt(keys::kSwipeRightKey, defaults.swipeRight)};
}

bool mayPostRun(const engine::Preferences& prefs) { return !assistSpeed(prefs); }

} // namespace quorzy::play_settings
