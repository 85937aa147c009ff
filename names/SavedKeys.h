#pragma once
// Every key the game keeps in the preferences store, with the default a read returns when it is absent.
// Keys are case-sensitive. The token and the password are never kept here (credential store).
#include <array>
#include <string>
#include <string_view>

namespace quorzy::keys {

inline constexpr std::string_view kMode = "mode";
inline constexpr std::string_view kMyScore = "MyScore";
inline constexpr std::string_view kMegaCount = "MegaCount";
inline constexpr std::string_view kContinueOption = "continueoption";
inline constexpr std::string_view kHighScore = "HighScore";
inline constexpr std::string_view kMyMultiplayerHighScore = "MyMultiplayerHighScore";
inline constexpr std::string_view kTotalPeanuts = "totalpeanuts";
inline constexpr std::string_view kCharacter = "Character";
inline constexpr std::string_view kLastResetDate = "LastResetDate";
inline constexpr std::string_view kLoggedIn = "loggedin";
inline constexpr std::string_view kEmail = "email";
inline constexpr std::string_view kUserName = "UserName";
inline constexpr std::string_view kMusicToggle = "musictoggle";
inline constexpr std::string_view kSoundToggle = "soundtoggle";
inline constexpr std::string_view kBloomToggle = "bloomtoggle";
inline constexpr std::string_view kMotionToggle = "motiontoggle";
// Play for everyone: 1 = on, anything else (absent included) = off.
inline constexpr std::string_view kHoldToRise = "holdtorise";
inline constexpr std::string_view kAssistSpeed = "assistspeed";
inline constexpr std::string_view kReducedMotion = "reducedmotion";
inline constexpr std::string_view kFocusPause = "focuspause";
inline constexpr std::string_view kLargerText = "largertext";
// Game controllers: 1 = off, like the four toggles above; on when absent.
inline constexpr std::string_view kControllerToggle = "controllertoggle";
// The keys that tap and swipe in play, by position: scancodes (see engine/input/KeyBindings.h); absent:
// Space, Left and Right.
inline constexpr std::string_view kTapKey = "tapkey";
inline constexpr std::string_view kSwipeLeftKey = "swipeleftkey";
inline constexpr std::string_view kSwipeRightKey = "swiperightkey";
// 1 = no ghost of an earlier run beside the avatar in solo play.
inline constexpr std::string_view kGhostToggle = "ghosttoggle";
// The backend's base URL, read at start-up when no --server-url is given.
inline constexpr std::string_view kServerUrl = "serverURL";

inline constexpr std::string_view kYes = "yes";
inline constexpr std::string_view kNo = "no";
// "continueoption" reads "yes" (the continue is still available) when absent.
inline constexpr std::string_view kContinueOptionDefault = kYes;

// Keys built from a number: "Character" + n (1 when character n is unlocked), the achievement slots
// and the three daily mission slots.
inline std::string characterUnlocked(int n) { return std::string(kCharacter) + std::to_string(n); }
inline std::string achievementProgress(int position) {
    return "Achievement_" + std::to_string(position) + "_CurrentProgress";
}
inline std::string achievementStatus(int position) { return "Achievement_" + std::to_string(position) + "_Status"; }
inline std::string dailyMission(int n) { return "DailyMission" + std::to_string(n); }

} // namespace quorzy::keys
