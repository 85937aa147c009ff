/*
 * Moves achievement progress between the list and the preferences, keyed by list position. Names
 * and targets are not stored; they come from the list passed in. Loading judges each position's
 * pair of numbers on its own, so a bad pair costs only that entry its progress.
 */
#include "progression/AchievementSave.h"

#include "engine/platform/Preferences.h"
#include "names/SavedKeys.h"

#include <string>

namespace quorzy {

namespace {

// An absent key reads 0; a value that is not a whole number reads -1, which no saved value may be.
int readCount(const engine::Preferences& prefs, const std::string& key) {
    return prefs.hasKey(key) ? prefs.getInt(key, -1) : 0;
}

bool fitsTogether(AchievementStatus status, int progress, int target) {
    switch (status) {
    case AchievementStatus::NotStarted: return progress == 0;
    // The target is the list's current one: with a target of 10, a saved 0 to 9 fits, while 10 is
    // refused.
    case AchievementStatus::InProgress: return progress >= 0 && progress < target;
    case AchievementStatus::Achieved: return progress >= 0; // reads back as the target
    }
    return false;
}

} // namespace

std::vector<int> loadAchievements(const engine::Preferences& prefs, std::vector<Achievement>& achievements) {
    std::vector<int> unusable;
    for (int i = 0; i < static_cast<int>(achievements.size()); ++i) {
        Achievement& a = achievements[static_cast<std::size_t>(i)];
        // Reset before reading, so a refused position does not keep progress from an earlier load.
        a.status = AchievementStatus::NotStarted;
        a.currentProgress = 0;
        const int progress = readCount(prefs, keys::achievementProgress(i));
        const int status = readCount(prefs, keys::achievementStatus(i));
        const auto saved = static_cast<AchievementStatus>(status);
        // The range test runs first, so `fitsTogether` sees only real enumerators; a status that
        // is not a number arrives as -1 and stops here.
        if (status < 0 || status > 2 || !fitsTogether(saved, progress, a.targetProgress)) {
            unusable.push_back(i);
            continue;
        }
        a.status = saved;
        // A finished achievement takes the current target: saved as 50, it loads as 100 once the
        // target is 100.
        a.currentProgress = saved == AchievementStatus::Achieved ? a.targetProgress : progress;
    }
    return unusable;
}

void saveAchievements(engine::Preferences& prefs, const std::vector<Achievement>& achievements) {
    for (int i = 0; i < static_cast<int>(achievements.size()); ++i) {
        const Achievement& a = achievements[static_cast<std::size_t>(i)];
        prefs.setInt(keys::achievementProgress(i), a.currentProgress);
        prefs.setInt(keys::achievementStatus(i), static_cast<int>(a.status));
    }
    prefs.save();
}

} // namespace quorzy
