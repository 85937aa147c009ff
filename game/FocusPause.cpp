/*
 * Acts only when focus is lost: regaining it resumes nothing here, and a setting that was not
 * saved reads as 0, off.
 */
#include "game/FocusPause.h"

#include "engine/core/Engine.h"
#include "engine/platform/Preferences.h"
#include "game/MultiplayerLink.h"
#include "names/SavedKeys.h"

namespace quorzy {

void FocusPause::onFocus(bool focused) {
    if (focused || multiplayer::gameStart()) return;
    if (engine().prefs().getInt(keys::kFocusPause, 0) == 1) engine().pause(kMessage);
}

} // namespace quorzy
