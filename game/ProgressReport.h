#pragma once
// How gameplay reports progress to the achievement and mission managers without depending on them: each
// manager installs its sink while it lives. Reports with no manager present, or with a name the manager
// does not hold, change nothing.
#include <functional>
#include <string>

namespace quorzy::progress {

inline std::function<void(const std::string& achievementName, int progress)> achievementSink;
inline std::function<void(const std::string& missionName)> missionSink;

inline void achievement(const std::string& achievementName, int progress) {
    if (achievementSink) achievementSink(achievementName, progress);
}

inline void mission(const std::string& missionName) {
    if (missionSink) missionSink(missionName);
}

// Points scored in a single-player run count toward the three Longevity achievements.
inline void longevity(int points) {
    achievement("Longevity Achievement Normal", points);
    achievement("Longevity Achievement Easy", points);
    achievement("Longevity Achievement Hard", points);
}

} // namespace quorzy::progress
