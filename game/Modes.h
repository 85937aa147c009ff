#pragma once
// The run mode is the preferences string "mode"; these are the values the game gives meaning to.
// Any other value (the empty string of a fresh install included) is accepted and behaves like
// "megamode" for the weapon set-up and like "freemode" for the spawner.
#include <string_view>

namespace quorzy::modes {

inline constexpr std::string_view kFree = "freemode";
inline constexpr std::string_view kMega = "megamode";
inline constexpr std::string_view kPlayAndEarn = "play&earn";
inline constexpr std::string_view kCollab = "collabmode";
inline constexpr std::string_view kChallenge = "Challenge";
inline constexpr std::string_view kCompanion = "Companion";

// Modes where the avatar shows its weapon only in a boss battle and gets none at start-up.
inline bool weaponOnlyInBossBattle(std::string_view mode) {
    return mode == kFree || mode == kChallenge || mode == kCompanion;
}

// Modes that show and collect the MEGA letters.
inline bool collectsMegaLetters(std::string_view mode) { return mode == kMega || mode == kPlayAndEarn; }

} // namespace quorzy::modes
