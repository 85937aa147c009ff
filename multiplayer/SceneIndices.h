#pragma once
// The build indices the multiplayer components move the session between.
namespace quorzy {

inline constexpr int kMainMenuIndex = 0;
inline constexpr int kWaitingSceneIndex = 2;
inline constexpr int kMultiplayerLevelIndex = 3;

} // namespace quorzy
