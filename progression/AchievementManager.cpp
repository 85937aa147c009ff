/*
 * Connects game events to the saved achievements and to the menu list. The kept instance installs
 * itself as the receiver of progress reports; a report that is accepted raises one achievement,
 * may start the pop-up, refreshes the list in the menu and ends in a save. On arrival in the main
 * menu the state is read back from the preferences first, and the list is then rebuilt from it.
 */
#include "progression/AchievementManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/scene/SceneManager.h"
#include "game/ProgressReport.h"
#include "game/ZerazuScript.h"
#include "names/Scenes.h"
#include "progression/AchievementListView.h"
#include "progression/AchievementSave.h"

#include <algorithm>

namespace quorzy {

void AchievementManager::onCreate() {
    // The sink captures `this`, so only the instance that is kept may install it.
    if (engine::keepOneInstance(Instance, *this))
        progress::achievementSink = [this](const std::string& name, int progress) {
            UpdateAchievement(name, progress);
        };
}

void AchievementManager::onDestroy() {
    // Comes before the release, because the test needs `Instance` as it stood. A duplicate being
    // removed leaves the kept manager's sink in place.
    if (Instance == this) progress::achievementSink = nullptr;
    engine::releaseInstance(Instance, *this);
}

void AchievementManager::onFirstActive() {
    // Counts this activation as the arrival, so an `update` that follows in the menu does not load
    // and rebuild again.
    redo.markDone();
    LoadAchievements();
    PopulateAchievementList();
}

void AchievementManager::update(float) {
    if (!redo.due(engine().scenes().activeIndex())) return;
    LoadAchievements();
    PopulateAchievementList();
}

void AchievementManager::UpdateAchievement(const std::string& achievementName, int progress) {
    const auto found = std::find_if(achievements.begin(), achievements.end(),
                                    [&](const Achievement& a) { return a.name == achievementName; });
    // An unknown name or a negative amount returns without a save. Zero passes and turns a fresh
    // achievement into InProgress at 0, a pair that loading accepts.
    if (found == achievements.end() || progress < 0) return;
    Achievement& a = *found;
    // Added in the wider type so that a large amount cannot overflow int. The result is capped
    // below: 9990 plus 100 with a target of 10000 is stored as 10000.
    const long long reached = static_cast<long long>(a.currentProgress) + progress;
    if (reached < a.targetProgress) {
        a.currentProgress = static_cast<int>(reached);
        a.status = AchievementStatus::InProgress;
    } else {
        a.currentProgress = a.targetProgress;
        // Reports keep coming after completion; this test keeps the pop-up and its reward to the
        // first time.
        if (a.status != AchievementStatus::Achieved) {
            a.status = AchievementStatus::Achieved;
            // Only the single-player level shows the pop-up and grants its reward; a completion anywhere
            // else (the menu, the world scenes) is only recorded.
            if (engine().scenes().activeIndex() == scenes::kLevel.buildIndex && ZerazuScript::instance)
                ZerazuScript::instance->PopupPanel(false, achievementName);
        }
    }
    if (engine().scenes().activeIndex() == scenes::kMainMenu.buildIndex) UpdateAchievementUI();
    // The completion and its reward reach the disk together.
    SaveAchievements();
}

void AchievementManager::UpdateAchievementUI() {
    if (AchievementListView::current) AchievementListView::current->refresh(achievements);
}

void AchievementManager::Refresh() { PopulateAchievementList(); }

void AchievementManager::PopulateAchievementList() {
    if (AchievementListView::current) AchievementListView::current->populate(achievements);
}

void AchievementManager::LoadAchievements() {
    const std::vector<int> unusable = loadAchievements(engine().prefs(), achievements);
    if (unusable.empty()) return;
    std::string positions;
    // Each position brings its own leading space, so 2 and 5 read "position 2 5".
    for (int i : unusable) positions += " " + std::to_string(i);
    engine().log().line("Achievements: unusable saved progress at position" + positions + "; those start afresh");
}

void AchievementManager::SaveAchievements() { saveAchievements(engine().prefs(), achievements); }

} // namespace quorzy
