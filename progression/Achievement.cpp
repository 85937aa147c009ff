/*
 * Turns an achievement's status into its fixed list text; a value outside the enum, possible
 * through a cast, reads "NotStarted".
 */
#include "progression/Achievement.h"

namespace quorzy {

const char* statusName(AchievementStatus status) {
    switch (status) {
    case AchievementStatus::NotStarted: return "NotStarted";
    case AchievementStatus::InProgress: return "InProgress";
    case AchievementStatus::Achieved: return "Achieved";
    }
    return "NotStarted";
}

} // namespace quorzy
