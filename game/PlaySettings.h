#pragma once
// The saved settings that change how a single-player run plays, each read the one way every reader shares.
#include "engine/input/KeyBindings.h"

namespace engine {
class Preferences;
}

namespace quorzy::play_settings {

// Seconds between the taps a held key, button or finger gives with hold to rise on: a tap every 0.6 s
// keeps the avatar in the field, 0.45 s or faster climbs off the top of the screen.
inline constexpr double kHoldTapSeconds = 0.6;
// How fast an assist run scrolls and spawns, against a normal one.
inline constexpr float kAssistSpeedFactor = 0.75f;

bool holdToRise(const engine::Preferences& prefs);
bool assistSpeed(const engine::Preferences& prefs);
// The scroll and spawn speed of a single-player run: kAssistSpeedFactor with assist speed on, else 1.
// Multiplayer games always run at full speed, so the players' scores compare.
float speedFactor(const engine::Preferences& prefs);
bool reducedMotion(const engine::Preferences& prefs);

// Where the tap and the swipes are on the keyboard, as saved.
engine::KeyBindings keyBindings(const engine::Preferences& prefs);

// Whether anything about this run (its score, its record) may go to the online boards. The one place
// that decides it: an assist run never does.
bool mayPostRun(const engine::Preferences& prefs);

} // namespace quorzy::play_settings
