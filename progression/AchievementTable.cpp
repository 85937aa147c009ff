/*
 * Builds the starting list of achievements, joining names from the header's rows with descriptions
 * and targets; progress and status keep their defaults.
 */
#include "progression/AchievementTable.h"

#include <string>

namespace quorzy::achievements {

namespace {
Achievement make(std::string_view name, std::string description, int target) {
    return {std::string(name), std::move(description), target};
}
} // namespace

std::vector<Achievement> table() {
    // The entries of a row count the same events, but their targets need not rise along it: 10000
    // points complete kLongevity[1] while kLongevity[0] stands at 10000 of 50000.
    return {
        make(kLongevity[0], "Score 50000 points in total", 50000),
        make(kLongevity[1], "Score 10000 points in total", 10000),
        make(kLongevity[2], "Score 250000 points in total", 250000),
        make(kCyborg[0], "Shoot down a cyborg boss", 1),
        make(kCyborg[1], "Shoot down 5 cyborg bosses", 5),
        make(kCyborg[2], "Shoot down 25 cyborg bosses", 25),
        make(kZombie[0], "Shoot down 10 zombies", 10),
        make(kZombie[1], "Shoot down 100 zombies", 100),
        make(kZombie[2], "Shoot down 500 zombies", 500),
        make(kSupremeShield[0], "Let your moon pet break 10 shields", 10),
        make(kSupremeShield[1], "Let your moon pet break 50 shields", 50),
        make(kSupremeShield[2], "Let your moon pet break a shield", 1),
    };
}

} // namespace quorzy::achievements
