/*
 * Rereads the setting each frame, so the lamp needs no change signal.
 */
#include "menu/SettingLamp.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/platform/Preferences.h"

namespace quorzy {

void SettingLamp::update(float) { lit->setActive(engine().prefs().getInt(key, 0) == onValue); }

} // namespace quorzy
