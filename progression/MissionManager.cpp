#include "progression/MissionManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/platform/Preferences.h"
#include "engine/random/Random.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/WallClock.h"
#include "game/ProgressReport.h"
#include "game/ZerazuScript.h"
#include "names/SavedKeys.h"
#include "progression/MissionListView.h"

#include <algorithm>
#include <numeric>

namespace quorzy {

void MissionManager::onCreate() {
    if (engine::keepOneInstance(Instance, *this))
        progress::missionSink = [this](const std::string& name) { UpdateMissionProgress(name); };
}

void MissionManager::onDestroy() {
    if (Instance == this) progress::missionSink = nullptr;
    engine::releaseInstance(Instance, *this);
}

void MissionManager::onFirstActive() {
    LoadMissions();
    DisplayMissions();
    redo.markDone();
}

void MissionManager::update(float) {
    if (!redo.due(engine().scenes().activeIndex())) return;
    LoadMissions();
    DisplayMissions();
}

void MissionManager::UpdateMissionProgress(const std::string& missionName) {
    UpdateMissionProgress(FindMissionIndex(missionName));
}

void MissionManager::UpdateMissionProgress(int index) {
    if (!validSlot(index)) return;
    Mission& mission = dailyMissions[static_cast<std::size_t>(index)];
    if (mission.completed) return;
    ++mission.currentProgress;
    if (mission.currentProgress < mission.requiredActions)
        SaveDailyMissions();
    else
        CompleteMission(index);
}

void MissionManager::CompleteMission(int index) {
    if (!validSlot(index)) return;
    Mission& mission = dailyMissions[static_cast<std::size_t>(index)];
    // A completed slot stays completed: its reward is granted once.
    if (mission.completed) return;
    mission.completed = true;
    // The pop-up grants the reward; without an avatar (in the menu) the completion is only recorded.
    if (ZerazuScript::instance) ZerazuScript::instance->PopupPanel(true, mission.missionName);
    // The completion and its reward reach the disk together.
    SaveDailyMissions();
}

void MissionManager::LoadMissions() {
    if (ShouldResetMissions()) {
        ResetDailyMissions();
        return;
    }
    const std::vector<std::size_t> unreadable = LoadDailyMissions();
    if (unreadable.empty()) return;
    // The slots that were read keep their missions and progress, so a completed one cannot pay again.
    std::string slots;
    for (std::size_t i : unreadable) slots += " " + std::to_string(i);
    engine().log().line("Missions: saved slot" + slots + " missing or unreadable; drawing a new mission there");
    drawSlots(unreadable);
    SaveDailyMissions();
}

bool MissionManager::ShouldResetMissions() {
    const std::string saved = engine().prefs().getString(keys::kLastResetDate);
    if (saved.empty()) return true;
    const auto drawn = engine::parseLocalDateTime(saved);
    if (!drawn) {
        engine().log().line("Missions: the saved draw date '" + saved + "' is unreadable; drawing new missions");
        return true;
    }
    // A draw date after today (a clock set back) is not due.
    return engine::localDate(engine().wallClock().now()) > *drawn;
}

void MissionManager::ResetDailyMissions() {
    dailyMissions.resize(std::min(dailyMissions.size(), allMissions.size()));
    std::vector<std::size_t> slots(dailyMissions.size());
    std::iota(slots.begin(), slots.end(), std::size_t{0});
    drawSlots(slots);
    // The draw date never moves back, so a clock set back cannot bring a second draw for one day. It is
    // written before the flush, so the missions and their date reach the disk together.
    const auto now = engine().wallClock().now();
    engine::Preferences& prefs = engine().prefs();
    const auto saved = engine::parseLocalDateTime(prefs.getString(keys::kLastResetDate));
    if (!saved || engine::localDate(now) >= *saved)
        prefs.setString(keys::kLastResetDate, engine::formatLocalDateTime(now));
    SaveDailyMissions();
}

void MissionManager::drawSlots(const std::vector<std::size_t>& slots) {
    // A generator of its own for each draw, so drawing leaves the game's random source alone.
    engine::Random random(static_cast<std::uint64_t>(engine().wallClock().now().time_since_epoch().count()));
    const auto drawnNow = [&](std::size_t slot) { return std::find(slots.begin(), slots.end(), slot) != slots.end(); };
    // Pool missions that no kept slot already holds.
    std::vector<std::size_t> free;
    for (std::size_t p = 0; p < allMissions.size(); ++p) {
        bool held = false;
        for (std::size_t i = 0; i < dailyMissions.size(); ++i)
            held = held || (!drawnNow(i) && dailyMissions[i].missionName == allMissions[p].missionName);
        if (!held) free.push_back(p);
    }
    for (std::size_t slot : slots) {
        if (free.empty()) return;
        const auto pick = static_cast<std::size_t>(random.range(0, static_cast<int>(free.size())));
        Mission drawn = allMissions[free[pick]];
        drawn.currentProgress = 0;
        drawn.completed = false;
        dailyMissions[slot] = std::move(drawn);
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(pick));
    }
}

std::vector<std::size_t> MissionManager::LoadDailyMissions() {
    std::vector<std::size_t> unreadable;
    for (std::size_t i = 0; i < dailyMissions.size(); ++i) {
        auto mission = missionFromJson(engine().prefs().getString(keys::dailyMission(static_cast<int>(i))));
        if (mission)
            dailyMissions[i] = std::move(*mission);
        else
            unreadable.push_back(i);
    }
    return unreadable;
}

void MissionManager::SaveDailyMissions() {
    engine::Preferences& prefs = engine().prefs();
    for (std::size_t i = 0; i < dailyMissions.size(); ++i)
        prefs.setString(keys::dailyMission(static_cast<int>(i)), missionToJson(dailyMissions[i]));
    prefs.save();
}

int MissionManager::FindMissionIndex(const std::string& missionName) const {
    const auto found = std::find_if(dailyMissions.begin(), dailyMissions.end(),
                                    [&](const Mission& m) { return m.missionName == missionName; });
    return found == dailyMissions.end() ? -1 : static_cast<int>(found - dailyMissions.begin());
}

void MissionManager::DisplayMissions() {
    for (int i = 0; i < static_cast<int>(dailyMissions.size()); ++i) UpdateMissionUI(i);
}

void MissionManager::UpdateMissionUI(int index) {
    if (!MissionListView::current || !validSlot(index)) return;
    const Mission& m = dailyMissions[static_cast<std::size_t>(index)];
    const std::string text =
        m.missionName + " (" + std::to_string(m.currentProgress) + "/" + std::to_string(m.requiredActions) + ")";
    MissionListView::current->showSlot(static_cast<std::size_t>(index), text,
                                       m.completed ? completedSprite : incompleteSprite);
}

} // namespace quorzy
