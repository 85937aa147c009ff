/*
 * Creates the achievement and mission managers from their tables and lays out the two lists that
 * show them. Positions and sizes are fixed here, while the texts are left blank for the list
 * components on the panels. Missions have a fixed set of rows made in advance; achievements get a
 * row template and a content area sized from the table, since their number can change.
 */
#include "scenes/ProgressionBuilders.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIScrollView.h"
#include "progression/AchievementListView.h"
#include "progression/AchievementManager.h"
#include "progression/AchievementTable.h"
#include "progression/MissionListView.h"
#include "progression/MissionManager.h"
#include "progression/MissionTable.h"
#include "scenes/TextColors.h"
#include "scenes/UiBuilders.h"

#include <string>

namespace quorzy::scenes {

namespace {

using engine::Object;
using engine::World;
using Align = engine::DrawCommand::Align;

constexpr engine::Color kProgressBar{0.95f, 0.7f, 0.15f, 1};
constexpr engine::Color kListBack{0, 0, 0, 0.25f};
constexpr float kItemWidth = 940;
// Used as row height, row spacing, scroll step and the unit of the content's height. Keeping these
// equal makes rows meet without gaps and one step move exactly one row.
constexpr float kItemHeight = 44;

Object& achievementItem(World& world) {
    Object& item = world.create("AchievementItem");
    auto& rect = item.addComponent<engine::UIRect>();
    rect.anchor = {0.5f, 0};
    rect.pivot = {0.5f, 0};
    rect.size = {kItemWidth, kItemHeight};
    // The columns share the 940 width with gaps of 10: the name runs from 10 to 430, the
    // description from 440 to 790 and the status from 800 to 930.
    makeText(world, item, "Name", {{0, 0.4f}, {10, 0}, {420, 30}, {0, 0.5f}}, "", 19, kCreamText, Align::Left);
    makeText(world, item, "Description", {{0, 0.4f}, {440, 0}, {350, 26}, {0, 0.5f}}, "", 16, kCreamText, Align::Left);
    makeText(world, item, "Status", {{1, 0.4f}, {-10, 0}, {130, 26}, {1, 0.5f}}, "", 16, kGoldText, Align::Right);
    // Placed by its left edge, so a change of width leaves the start of the bar where it is.
    makeImage(world, item, "Progress", {{0, 1}, {10, -4}, {kItemWidth - 20, 6}, {0, 1}}, "", kProgressBar);
    return item;
}

// The achievements list scrolls inside its frame: it is taller than the room the dashboard has for it.
Object& buildAchievementsPanel(World& world, Object& parent) {
    // The frame begins at 320, below the missions panel, which ends at 30 + 230 = 260; the title
    // is raised into the space between them. At 270 high it has room for about six rows.
    Object& panel =
        makeImage(world, parent, "AchievementsPanel", {{0.5f, 0}, {0, 320}, {1000, 270}, {0.5f, 0}}, "", kListBack);
    makeText(world, panel, "AchievementsTitle", {{0.5f, 0}, {0, -26}, {900, 44}}, "Achievements", 34, kGoldText);
    Object& view = world.create("AchievementsScrollView", &panel);
    auto& frame = view.addComponent<engine::UIRect>();
    // The scroll area fills the panel, so it follows the panel's size.
    frame.stretch = true;
    auto& scroll = view.addComponent<engine::UIScrollView>();
    Object& content = world.create("AchievementItemParent", &view);
    auto& rect = content.addComponent<engine::UIRect>();
    rect.anchor = {0.5f, 0};
    rect.pivot = {0.5f, 0};
    rect.offset = {0, 0};
    // The height follows the table, so ten entries give 440. If it were shorter than the rows, the
    // last ones could not be scrolled into view.
    rect.size = {kItemWidth, static_cast<float>(achievements::table().size()) * kItemHeight};
    scroll.content = &rect;
    scroll.scrollStep = kItemHeight;
    auto& list = panel.addComponent<AchievementListView>();
    list.itemParent = &content;
    list.itemTemplate = achievementItem;
    list.itemSpacing = kItemHeight;
    return panel;
}

Object& buildMissionsPanel(World& world, Object& parent) {
    Object& panel = world.create("MissionsPanel", &parent);
    auto& rect = panel.addComponent<engine::UIRect>();
    rect.anchor = {0.5f, 0};
    rect.pivot = {0.5f, 0};
    rect.offset = {0, 30};
    rect.size = {1000, 230};
    makeText(world, panel, "MissionsTitle", {{0.5f, 0}, {0, 16}, {900, 44}}, "Daily Missions", 34, kGoldText);
    auto& view = panel.addComponent<MissionListView>();
    for (int i = 0; i < 3; ++i) {
        // Rows are at 70, 118 and 166, which leaves 8 between texts 40 high. Text and tick are
        // added in the same pass, so index i is the same mission in both lists.
        const float y = 70 + 48 * static_cast<float>(i);
        const std::string n = std::to_string(i);
        view.missionsText.push_back(&makeText(world, panel, "MissionText" + n, {{0, 0}, {60, y}, {820, 40}, {0, 0.5f}},
                                              "", 26, kCreamText, Align::Left));
        view.missionCompletionImage.push_back(
            makeImage(world, panel, "MissionTick" + n, {{1, 0}, {-60, y}, {40, 40}}, "")
                .getComponent<engine::UIImage>());
    }
    return panel;
}

} // namespace

void buildProgressionManagers(World& world) {
    world.create("AchievementManager").addComponent<AchievementManager>().achievements = achievements::table();
    auto& missions = world.create("MissionManager").addComponent<MissionManager>();
    // The manager receives the whole pool, not just the three missions the panel has rows for.
    missions.allMissions = missions::pool();
    missions.completedSprite = "ui/heart";
    missions.incompleteSprite = "ui/heart_empty";
}

void buildProgressionLists(World& world, Object& parent) {
    // The managers come first, so they already exist when the list components are created.
    buildProgressionManagers(world);
    buildMissionsPanel(world, parent);
    buildAchievementsPanel(world, parent);
}

} // namespace quorzy::scenes
