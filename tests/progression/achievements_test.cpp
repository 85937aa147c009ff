// Achievements through the real scenes: progress by name, completion with its reward exactly once, the
// saved state on disk at once and across a restart, the menu list, and unusable saved values.
#include "engine/core/Object.h"
#include "engine/ui/UI.h"
#include "game/ProgressReport.h"
#include "progression/AchievementListView.h"
#include "progression/AchievementManager.h"
#include "progression/AchievementTable.h"
#include "tests/progression/ProgressionGame.h"

#include <gtest/gtest.h>

namespace {

using progression_test::Game;
using progression_test::kLevel;
using progression_test::kMenu;
using quorzy::AchievementListView;
using quorzy::AchievementManager;
using testing_support::TempDir;

// Statuses are saved as these integers. Two pairings count as unusable further down: not started
// with progress above 0, and in progress with progress already at the target.
constexpr int kNotStarted = 0, kInProgress = 1, kAchieved = 2;

// The saved keys are built from an achievement's index in the table, not its name, so moving a
// table entry moves its keys too. The match is exact and case-sensitive; an unknown name gives -1,
// and a misspelt one would then read the key Achievement_-1_Status.
int positionOf(std::string_view name) {
    const auto table = quorzy::achievements::table();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string progressKey(std::string_view name) {
    return "Achievement_" + std::to_string(positionOf(name)) + "_CurrentProgress";
}
std::string statusKey(std::string_view name) { return "Achievement_" + std::to_string(positionOf(name)) + "_Status"; }

// Goes through the manager's Instance, so a scene has to be opened before the first call.
void report(std::string_view name, int amount) {
    AchievementManager::Instance->UpdateAchievement(std::string(name), amount);
}

// The menu list item showing that achievement, or null.
engine::Object* listItem(std::string_view name) {
    // Items marked for destruction can still be among the children after a redraw and carry the
    // same name, so they are passed over to reach the current one.
    for (engine::Object* item : AchievementListView::current->itemParent->children())
        if (!item->destroyPending() && item->findChild("Name")->getComponent<engine::UIText>()->text == name)
            return item;
    return nullptr;
}

TEST(Achievements, ProgressCountsByNameAndACompletionIsSavedAtOnceWithOneReward) {
    TempDir dir;
    Game game(dir);
    game.open(kLevel);
    const std::string slayer = "Cyborg Slayer"; // target 5
    // The rows run in order on one game, and each expects the state left by all rows before it.
    // The counter goes 0 + 2 = 2, stays 2 through the unknown name and the negative amount, then 2
    // + 10 = 12 is stored as the target 5 and 50 peanuts are paid.
    const struct {
        const char* what;
        std::string name;
        int amount;
        int status, progress, peanuts;
    } steps[] = {
        {"progress below the target", slayer, 2, kInProgress, 2, 0},
        {"a name the manager does not hold", "cyborg slayer", 3, kInProgress, 2, 0},
        {"a negative amount", slayer, -2, kInProgress, 2, 0},
        {"a jump past the target stores the target", slayer, 10, kAchieved, 5, 50},
        {"an update of a reached achievement", slayer, 1, kAchieved, 5, 50},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        report(step.name, step.amount);
        const auto saved = game.savedFile(); // no frame has run: the manager flushed
        EXPECT_EQ(saved[statusKey(slayer)], step.status);
        EXPECT_EQ(saved[progressKey(slayer)], step.progress);
        // The default of 0 covers the steps before the first reward, when the file may not hold
        // this key yet.
        EXPECT_EQ(saved.value("totalpeanuts", 0), step.peanuts);
    }
    EXPECT_EQ(game.logLinesStartingWith("Achievement completed: Cyborg Slayer"), 1);
}

TEST(Achievements, CompletionsInOneFrameEachRewardOnceAndAReloadRightAfterAddsNothing) {
    TempDir dir;
    {
        Game game(dir);
        game.open(kLevel);
        // Kept across the reload below to check that the same object survives it.
        AchievementManager* manager = AchievementManager::Instance;
        // Both reports come with no frame between them, so a reward held for a later frame, or one
        // completion replacing the other, would miss the sum of 2 x 50 = 100.
        report("Cyborg Killer", 1);
        report("Supreme Shield Achievement Easy", 1);
        EXPECT_EQ(game.prefs().getInt("totalpeanuts"), 100);

        game.go(kLevel); // the level's own manager is a duplicate and removes itself
        // Comparing the whole list checks two things at once: one manager is left, and it is the
        // one from before the load.
        ASSERT_EQ(game.engine().world().findComponents<AchievementManager>(),
                  std::vector<AchievementManager*>{manager});
        report("Cyborg Killer", 1);
        EXPECT_EQ(game.prefs().getInt("totalpeanuts"), 100);
    }
    // The first game has ended with its block, while the folder lives on, so this one knows the
    // completions only from the disk.
    Game restarted(dir);
    restarted.open(kLevel);
    report("Supreme Shield Achievement Easy", 1);
    EXPECT_EQ(restarted.prefs().getInt("totalpeanuts"), 100);
    EXPECT_EQ(restarted.prefs().getInt(statusKey("Cyborg Killer")), kAchieved);
}

TEST(Achievements, ACompletionInTheMenuIsRecordedWithoutPopUpOrReward) {
    TempDir dir;
    Game game(dir);
    game.open(kMenu);
    report("Cyborg Killer", 1);
    EXPECT_EQ(game.savedFile()[statusKey("Cyborg Killer")], kAchieved);
    EXPECT_EQ(game.prefs().getInt("totalpeanuts"), 0);
    // No frame has run since the report, so the list item has to be updated within the report
    // itself.
    EXPECT_EQ(listItem("Cyborg Killer")->findChild("Status")->getComponent<engine::UIText>()->text, "Achieved");
}

// Only the single-player level (build index 1) shows the pop-up and pays; the world scenes and the menu
// record the completion alone.
TEST(Achievements, OnlyTheLevelSceneShowsThePopUpAndPaysItsReward) {
    const struct {
        std::string_view scene;
        bool rewarded;
    } cases[] = {{quorzy::scenes::kLevel.name, true},
                 {quorzy::scenes::kSpaceLevel.name, false},
                 {quorzy::scenes::kBeachLevel.name, false},
                 {quorzy::scenes::kHellLevel.name, false},
                 {quorzy::scenes::kGraveyardLevel.name, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        // A new folder for each scene, since an achievement already reached in an earlier case
        // would neither complete nor pay again.
        TempDir dir;
        Game game(dir);
        game.open(c.scene);
        quorzy::progress::achievement("Cyborg Killer", 1); // as the boss reports a bullet kill
        EXPECT_EQ(game.prefs().getInt(statusKey("Cyborg Killer")), kAchieved);
        EXPECT_EQ(game.prefs().getInt("totalpeanuts"), c.rewarded ? 50 : 0);
        EXPECT_EQ(game.engine().world().find("MACompletionPanel") != nullptr, c.rewarded);
    }
}

// Each pop-up hides the panel 4 s after its own start: a second completion 2 s later does not keep it up.
TEST(Achievements, ThePopUpHidesFourSecondsAfterEachCompletion) {
    TempDir dir;
    Game game(dir);
    game.open(kLevel);
    report("Cyborg Killer", 1);
    // 120 frames are 2 s, at 60 frames a second.
    game.frames(120);
    report("Supreme Shield Achievement Easy", 1);
    ASSERT_NE(game.engine().world().find("MACompletionPanel"), nullptr);
    // Now 120 + 125 = 245 frames, just over 4 s, have passed since the first completion but only
    // about 2 s since the second. A timer restarted by the second one would still show the panel
    // here.
    game.frames(125);
    EXPECT_EQ(game.engine().world().find("MACompletionPanel"), nullptr) << "hidden 4 s after the first";
    EXPECT_EQ(game.prefs().getInt("totalpeanuts"), 100) << "each completion paid once";
}

TEST(Achievements, ProgressSurvivesARestartAndEachReturnToTheMenuRedrawsTheList) {
    TempDir dir;
    {
        Game game(dir);
        game.open(kLevel);
        report("Zombie Killer", 4); // target 10
    }
    Game game(dir);
    game.open(kMenu);
    std::vector<std::string> drawn;
    // Pending items are not filtered out here: this is the first drawing of the list, and the
    // comparison with the table checks order and count as well as names.
    for (engine::Object* item : AchievementListView::current->itemParent->children())
        drawn.push_back(item->findChild("Name")->getComponent<engine::UIText>()->text);
    std::vector<std::string> table;
    for (const auto& a : quorzy::achievements::table()) table.push_back(a.name);
    EXPECT_EQ(drawn, table);
    // Both lambdas look the item up afresh on each call, because the return to the menu below
    // redraws the list and an item pointer from before it could be stale.
    auto fill = [] {
        return listItem("Zombie Killer")->findChild("Progress")->getComponent<engine::UIImage>()->fillAmount;
    };
    auto status = [] { return listItem("Zombie Killer")->findChild("Status")->getComponent<engine::UIText>()->text; };
    // 4 of 10 were reported before the restart, so the bar is filled to 0.4.
    EXPECT_FLOAT_EQ(fill(), 0.4f);
    EXPECT_EQ(status(), "InProgress");

    game.go(kLevel);
    // 4 + 6 = 10 reaches the target, so progress from before the restart has to count here.
    report("Zombie Killer", 6);
    game.go(kMenu);
    EXPECT_FLOAT_EQ(fill(), 1.0f);
    EXPECT_EQ(status(), "Achieved");
}

TEST(Achievements, UnusableSavedValuesStartAfreshWithOneLogLineAndTouchNothingElse) {
    const std::string killer = "Zombie Killer"; // target 10
    const struct {
        const char* what;
        // When set, the status is written as text and the integer status of the row is not used.
        bool textStatus;
        int status, progress;
    } cases[] = {
        {"a status that is text", true, 0, 3},
        {"an unknown status", false, 7, 3},
        {"a negative progress", false, kInProgress, -1},
        {"progress while not started", false, kNotStarted, 3},
        {"in progress at the target", false, kInProgress, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Game game(dir);
        auto& prefs = game.prefs();
        // The values go in before the scene is opened, because the manager reads its saved state
        // when it starts.
        if (c.textStatus)
            prefs.setString(statusKey(killer), "InProgress");
        else
            prefs.setInt(statusKey(killer), c.status);
        prefs.setInt(progressKey(killer), c.progress);
        // A usable neighbour, which has to come through the rejection of the other entry
        // unchanged.
        prefs.setInt(statusKey("Zombie Slayer"), kInProgress);
        prefs.setInt(progressKey("Zombie Slayer"), 9);
        prefs.setInt("totalpeanuts", 7);
        game.open(kMenu);
        EXPECT_EQ(game.logLinesStartingWith("Achievements:"), 1);
        // One report tells a fresh start from a kept value: a saved 3 that was kept would become 4
        // and a saved -1 would become 0, while a fresh count gives 1.
        report(killer, 1);
        EXPECT_EQ(prefs.getInt(progressKey(killer)), 1) << "counted from a fresh start";
        EXPECT_EQ(prefs.getInt(progressKey("Zombie Slayer")), 9);
        EXPECT_EQ(prefs.getInt("totalpeanuts"), 7);
    }
}

} // namespace
