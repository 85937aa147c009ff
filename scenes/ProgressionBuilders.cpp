#include "scenes/ProgressionBuilders.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "progression/AchievementListView.h"
#include "progression/AchievementManager.h"
#include "progression/AchievementTable.h"
#include "progression/MissionListView.h"
#include "progression/MissionManager.h"
#include "progression/MissionTable.h"
#include "scenes/UiBuilders.h"

#include <string>

namespace quorzy::scenes {

namespace {

using engine::Object;
using engine::World;
using Align = engine::DrawCommand::Align;

constexpr engine::Color kListText{1, 0.96f, 0.86f, 1};
constexpr engine::Color kTitleText{1, 0.85f, 0.2f, 1};
constexpr engine::Color kProgressBar{0.95f, 0.7f, 0.15f, 1};
constexpr float kItemWidth = 940;
constexpr float kItemHeight = 44;

Object& achievementItem(World& world) {
    Object& item = world.create("AchievementItem");
    auto& rect = item.addComponent<engine::UIRect>();
    rect.anchor = {0.5f, 0};
    rect.pivot = {0.5f, 0};
    rect.size = {kItemWidth, kItemHeight};
    makeText(world, item, "Name", {{0, 0.4f}, {10, 0}, {420, 30}, {0, 0.5f}}, "", 19, kListText, Align::Left);
    makeText(world, item, "Description", {{0, 0.4f}, {440, 0}, {350, 26}, {0, 0.5f}}, "", 16, kListText, Align::Left);
    makeText(world, item, "Status", {{1, 0.4f}, {-10, 0}, {130, 26}, {1, 0.5f}}, "", 16, kTitleText, Align::Right);
    makeImage(world, item, "Progress", {{0, 1}, {10, -4}, {kItemWidth - 20, 6}, {0, 1}}, "", kProgressBar);
    return item;
}

Object& buildAchievementsPanel(World& world, Object& canvas) {
    Object& panel = makeImage(world, canvas, "AchievementsPanel", {{0.5f, 0.45f}, {}, {1000, 616}}, "ui/panel");
    makeText(world, panel, "AchievementsTitle", {{0.5f, 0}, {0, 36}, {900, 50}}, "Achievements", 40, kTitleText);
    Object& parent = world.create("AchievementItemParent", &panel);
    auto& rect = parent.addComponent<engine::UIRect>();
    rect.anchor = {0.5f, 0};
    rect.pivot = {0.5f, 0};
    rect.offset = {0, 70};
    rect.size = {kItemWidth, 12 * kItemHeight};
    auto& list = panel.addComponent<AchievementListView>();
    list.itemParent = &parent;
    list.itemTemplate = achievementItem;
    list.itemSpacing = kItemHeight;
    return panel;
}

Object& buildMissionsPanel(World& world, Object& canvas) {
    Object& panel = makeImage(world, canvas, "MissionsPanel", {{0.5f, 0.5f}, {}, {760, 320}}, "ui/panel");
    makeText(world, panel, "MissionsTitle", {{0.5f, 0}, {0, 40}, {700, 50}}, "Daily Missions", 40, kTitleText);
    auto& view = panel.addComponent<MissionListView>();
    for (int i = 0; i < 3; ++i) {
        const float y = 110 + 60 * static_cast<float>(i);
        const std::string n = std::to_string(i);
        view.missionsText.push_back(&makeText(world, panel, "MissionText" + n, {{0, 0}, {40, y}, {580, 40}, {0, 0.5f}},
                                              "", 26, kListText, Align::Left));
        view.missionCompletionImage.push_back(
            makeImage(world, panel, "MissionTick" + n, {{1, 0}, {-50, y}, {40, 40}}, "").getComponent<engine::UIImage>());
    }
    return panel;
}

// Shows `panel` and hides `other`, or hides `panel` when it is already up.
void toggle(Object& panel, Object& other) {
    other.setActive(false);
    panel.setActive(!panel.activeSelf());
}

} // namespace

void buildProgressionManagers(World& world) {
    world.create("AchievementManager").addComponent<AchievementManager>().achievements = achievements::table();
    auto& missions = world.create("MissionManager").addComponent<MissionManager>();
    missions.allMissions = missions::pool();
    missions.completedSprite = "ui/heart";
    missions.incompleteSprite = "ui/heart_empty";
}

void buildProgressionMenu(World& world, Object& canvas) {
    buildProgressionManagers(world);
    Object& missions = buildMissionsPanel(world, canvas);
    Object& achievements = buildAchievementsPanel(world, canvas);
    missions.setActive(false);
    achievements.setActive(false);
    makeButton(world, canvas, "MissionsButton", {{0, 1}, {24, -24}, {260, 70}, {0, 1}}, "Missions",
               [&missions, &achievements] { toggle(missions, achievements); });
    makeButton(world, canvas, "AchievementsButton", {{1, 1}, {-24, -24}, {300, 70}, {1, 1}}, "Achievements",
               [&missions, &achievements] { toggle(achievements, missions); });
}

} // namespace quorzy::scenes
