#pragma once
// The achievements' saved state: two whole numbers per list position, "Achievement_<i>_CurrentProgress"
// and "Achievement_<i>_Status".
#include "progression/Achievement.h"

#include <vector>

namespace engine {
class Preferences;
}

namespace quorzy {

// Reads the saved progress into the list. A position whose saved values are absent starts fresh; so does
// one whose values are not whole numbers or do not fit together (an unknown status, a progress below 0,
// a status that disagrees with the progress). Returns the positions of the latter.
std::vector<int> loadAchievements(const engine::Preferences& prefs, std::vector<Achievement>& achievements);

// Writes every position and flushes the store to disk.
void saveAchievements(engine::Preferences& prefs, const std::vector<Achievement>& achievements);

} // namespace quorzy
