#pragma once
// The daily missions: each local calendar day a few missions are drawn from the pool; game events count
// toward today's mission of the same name; a completed mission starts the completion pop-up with its
// reward. Today's missions are saved as JSON at every change and shown in the main menu. The first manager
// lives for the whole process; a later one removes itself.
#include "engine/core/Component.h"
#include "progression/MenuReload.h"
#include "progression/Mission.h"

#include <string>
#include <vector>

namespace quorzy {

class MissionManager : public engine::Component {
public:
    using Mission = quorzy::Mission;

    static inline MissionManager* Instance = nullptr;

    // Scene values.
    std::vector<Mission> allMissions;                             // the pool, at least as many as there are slots
    std::vector<Mission> dailyMissions = std::vector<Mission>(3); // today's missions, in slot order
    std::string completedSprite, incompleteSprite;                // the tick of a completed and of an open mission

    void onCreate() override;
    void onFirstActive() override;
    void update(float dt) override;
    void onDestroy() override;

    // Counts one event for today's mission of that name; other names are ignored.
    void UpdateMissionProgress(const std::string& missionName);
    void UpdateMissionProgress(int index);
    void CompleteMission(int index);

private:
    void LoadMissions();
    bool ShouldResetMissions();
    void ResetDailyMissions();
    // Reads the saved slots; returns those that are missing or unreadable, which keep what they held.
    std::vector<std::size_t> LoadDailyMissions();
    // Fills these slots with distinct pool missions that the other slots do not hold.
    void drawSlots(const std::vector<std::size_t>& slots);
    void SaveDailyMissions();
    int FindMissionIndex(const std::string& missionName) const;
    void DisplayMissions();
    void UpdateMissionUI(int index);
    bool validSlot(int index) const { return index >= 0 && index < static_cast<int>(dailyMissions.size()); }

    MenuReload redo;
};

} // namespace quorzy
