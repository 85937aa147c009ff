#pragma once
// The pool the daily missions are drawn from, and the names the game reports.
#include "progression/Mission.h"

#include <string_view>
#include <vector>

namespace quorzy::missions {

inline constexpr std::string_view kKillCyborgWithDrone = "Kill Cyborg with Drone";
inline constexpr std::string_view kKillCyborgWithMoonPet = "Kill Cyborg with moon pet";
inline constexpr std::string_view kKillCyborgWithBomb = "Kill Cyborg with bomb";
inline constexpr std::string_view kBlowUpFireballs = "Blow up 10 fireballs with bombs";
inline constexpr std::string_view kWatchAds = "Watch 3 Ads";
inline constexpr std::string_view kHitMega = "Hit Mega";
inline constexpr std::string_view kMegaWithoutLosingAHeart = "Collect MEGA without losing a heart";

std::vector<Mission> pool();

} // namespace quorzy::missions
