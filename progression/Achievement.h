#pragma once
// One achievement: a long-term goal that counts game events across runs.
#include <string>

namespace quorzy {

// Saved as its integer value.
enum class AchievementStatus { NotStarted = 0, InProgress = 1, Achieved = 2 };

// "NotStarted", "InProgress" or "Achieved", as the list shows it.
const char* statusName(AchievementStatus status);

struct Achievement {
    Achievement(std::string name, std::string description, int targetProgress)
        : name(std::move(name)), description(std::move(description)), targetProgress(targetProgress) {}

    std::string name;
    std::string description;
    AchievementStatus status = AchievementStatus::NotStarted;
    int currentProgress = 0;
    int targetProgress = 1; // greater than 0
};

} // namespace quorzy
