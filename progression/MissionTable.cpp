/*
 * Builds the mission pool from the name constants, each mission open and at 0.
 */
#include "progression/MissionTable.h"

#include <string>

namespace quorzy::missions {

namespace {
Mission make(std::string_view name, int requiredActions) { return {std::string(name), requiredActions, 0, false}; }
} // namespace

std::vector<Mission> pool() {
    // The second value is the number of reports needed, so "Watch 3 Ads" completes on the third.
    return {
        make(kKillCyborgWithDrone, 1),
        make(kKillCyborgWithMoonPet, 1),
        make(kKillCyborgWithBomb, 1),
        make(kBlowUpFireballs, 10),
        make(kWatchAds, 3),
        make(kHitMega, 1),
        make(kMegaWithoutLosingAHeart, 1),
    };
}

} // namespace quorzy::missions
