#pragma once
// Every scene of the game with its build index. Levels are reloaded by their own name.
#include <array>
#include <string_view>

namespace quorzy::scenes {

struct SceneEntry {
    std::string_view name;
    int buildIndex;
};

inline constexpr SceneEntry kMainMenu{"MainMenu", 0};
inline constexpr SceneEntry kLevel{"1-Level", 1};
inline constexpr SceneEntry kMultiplayerWaiting{"MultiplayerWaiting", 2};
inline constexpr SceneEntry kMultiplayerLevel{"MultiplayerLevel", 3};
inline constexpr SceneEntry kSpaceLevel{"2-Space_Level", 4};
inline constexpr SceneEntry kBeachLevel{"3-Beach_Level", 5};
inline constexpr SceneEntry kHellLevel{"4-Hell_Level", 6};
inline constexpr SceneEntry kGraveyardLevel{"5-Graveyard_Level", 7};
// The levels played alone, whose attempts are recorded.
inline constexpr std::array kSinglePlayerLevels{kLevel, kSpaceLevel, kBeachLevel, kHellLevel, kGraveyardLevel};

} // namespace quorzy::scenes
