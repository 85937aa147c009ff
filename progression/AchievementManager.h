#pragma once
// Keeps the achievements with their progress, saves every change at once, draws them in the main menu's
// list, and starts the completion pop-up (with its reward) when one is reached during a level. The first
// manager lives for the whole process; a later one removes itself.
#include "engine/core/Component.h"
#include "progression/Achievement.h"
#include "progression/MenuReload.h"

#include <string>
#include <vector>

namespace quorzy {

class AchievementManager : public engine::Component {
public:
    using Achievement = quorzy::Achievement;

    static inline AchievementManager* Instance = nullptr;

    // Scene value: the achievements in their fixed order (the position keys the saved state).
    std::vector<Achievement> achievements;

    void onCreate() override;
    void onFirstActive() override;
    void update(float dt) override;
    void onDestroy() override;

    // Adds `progress` (not below 0) to the achievement of that name; other names are ignored.
    void UpdateAchievement(const std::string& achievementName, int progress);
    // Refreshes status and progress of the list items already drawn.
    void UpdateAchievementUI();
    // Rebuilds the list.
    void Refresh();

private:
    void LoadAchievements();
    void SaveAchievements();
    void PopulateAchievementList();

    MenuReload redo;
};

} // namespace quorzy
