// Daily missions through the real scenes: the draw of three distinct missions, counting by name with one
// reward per completion, the daily draw by the local calendar date of the wall clock (and never twice for
// one date when the clock goes back), and unusable saved slots.
#include "progression/MissionManager.h"
#include "progression/MissionTable.h"
#include "tests/progression/ProgressionGame.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using engine::CalendarDate;
using engine::localTime;
using progression_test::Game;
using progression_test::kLevel;
using progression_test::kMenu;
using progression_test::kToday;
using quorzy::Mission;
using quorzy::MissionManager;
using testing_support::TempDir;

// Refers to the manager's live slots, so a value needed after further progress or a new draw has
// to be copied first.
const std::vector<Mission>& today() { return MissionManager::Instance->dailyMissions; }

// Tells a new draw from kept missions only if some slot had progress beforehand; the tests below
// make that progress or save it in advance.
bool fresh(const std::vector<Mission>& slots) {
    return std::all_of(slots.begin(), slots.end(),
                       [](const Mission& m) { return m.currentProgress == 0 && !m.completed; });
}

// Gives the saved draw date exactly when the game's clock was set from the same localTime(d), time
// of day included.
std::string dateText(CalendarDate d) { return engine::formatLocalDateTime(localTime(d)); }

TEST(Missions, AFirstStartDrawsThreeDistinctPoolMissionsAndSavesThemAsJson) {
    // Besides two ordinary days, the first day of a year and a leap day.
    const CalendarDate days[] = {kToday, {2030, 3, 15}, {2031, 1, 1}, {2032, 2, 29}};
    std::set<std::string> pool;
    for (const Mission& m : quorzy::missions::pool()) pool.insert(m.missionName);
    for (const CalendarDate& day : days) {
        SCOPED_TRACE(dateText(day));
        // An empty folder for each day makes every pass a first start.
        TempDir dir;
        Game game(dir, localTime(day));
        game.open(kLevel);
        ASSERT_EQ(today().size(), 3u);
        // A set drops repeated names, so a size of 3 below means that no mission was drawn twice.
        std::set<std::string> names;
        for (const Mission& m : today()) {
            EXPECT_TRUE(pool.contains(m.missionName)) << m.missionName;
            names.insert(m.missionName);
        }
        EXPECT_EQ(names.size(), 3u) << "three distinct missions";
        EXPECT_TRUE(fresh(today()));
        const auto saved = game.savedFile();
        EXPECT_EQ(saved["LastResetDate"], dateText(day));
        for (int i = 0; i < 3; ++i) {
            const Mission& m = today()[static_cast<std::size_t>(i)];
            // Compared as text, which fixes the order of the members and the absence of spaces in
            // the saved form.
            EXPECT_EQ(saved["DailyMission" + std::to_string(i)],
                      "{\"missionName\":\"" + m.missionName + "\",\"requiredActions\":" +
                          std::to_string(m.requiredActions) + ",\"currentProgress\":0,\"completed\":false}");
        }
    }
}

TEST(Missions, EventsCountByNameAndACompletionRewardsOnce) {
    TempDir dir;
    Game game(dir);
    game.open(kLevel);
    // A copy, so that the name and the required count stay put while the slot itself changes.
    const Mission first = today()[0];
    MissionManager& manager = *MissionManager::Instance;
    manager.UpdateMissionProgress("no such mission");
    EXPECT_TRUE(fresh(today()));
    // Stops one event short of completion. A mission that needs 1 action skips the loop, and the
    // single update further down completes it.
    for (int i = 1; i < first.requiredActions; ++i) manager.UpdateMissionProgress(first.missionName);
    EXPECT_FALSE(today()[0].completed);
    EXPECT_EQ(game.prefs().getInt("totalpeanuts"), 0);

    manager.UpdateMissionProgress(first.missionName);
    // Read from the disk before any frame has run, so the completion must have been flushed by the
    // update itself.
    const std::string completed = game.savedFile()["DailyMission0"];
    EXPECT_EQ(quorzy::missionFromJson(completed)->completed, true) << "saved at once";
    EXPECT_EQ(game.savedFile()["totalpeanuts"], 50) << "with its reward";

    // Neither a further event nor a direct call to complete the slot may pay again, and the saved
    // text stays the same, so progress does not run past the requirement.
    manager.UpdateMissionProgress(first.missionName);
    manager.CompleteMission(0);
    EXPECT_EQ(game.prefs().getInt("totalpeanuts"), 50);
    EXPECT_EQ(game.prefs().getString("DailyMission0"), completed);
    EXPECT_EQ(game.logLinesStartingWith("Mission completed: " + first.missionName), 1);
}

TEST(Missions, ANewDrawComesWhenTheLocalDateChangesAndNeverTwiceForOneDate) {
    TempDir dir;
    // The rows are restarts on one folder, each starting from what the row before left. A draw
    // comes only when today is later than the saved draw date: on the 10th the saved 15th is still
    // ahead, so the missions and that date stay, and the return to the 15th finds its draw already
    // made.
    const struct {
        const char* what;
        engine::WallClock::TimePoint now;
        bool drawn;
        CalendarDate drawDate;
    } restarts[] = {
        {"first start", localTime(kToday, 0, 0, 5), true, kToday},
        {"later the same day", localTime(kToday, 23, 59, 50), false, kToday},
        {"the next day", localTime({2030, 3, 15}, 0, 0, 1), true, {2030, 3, 15}},
        {"the clock set back", localTime({2030, 3, 10}), false, {2030, 3, 15}},
        {"back on the drawn date", localTime({2030, 3, 15}, 18), false, {2030, 3, 15}},
    };
    for (const auto& r : restarts) {
        SCOPED_TRACE(r.what);
        Game game(dir, r.now);
        game.open(kLevel);
        // Relies on the progress made at the end of the previous pass: kept missions show it,
        // newly drawn ones don't.
        EXPECT_EQ(fresh(today()), r.drawn);
        EXPECT_EQ(engine::parseLocalDateTime(game.prefs().getString("LastResetDate")), r.drawDate);
        // Progress on the first slot tells the next start whether it kept these missions.
        MissionManager::Instance->UpdateMissionProgress(today()[0].missionName);
    }
}

TEST(Missions, AReturnToTheMenuOnALaterDayDrawsAnew) {
    TempDir dir;
    Game game(dir);
    game.open(kLevel);
    // Without this progress, kept and newly drawn missions would look alike to the checks below.
    MissionManager::Instance->UpdateMissionProgress(today()[0].missionName);
    // The date changes while the game is running, one second past midnight, with no restart.
    game.clock().set(localTime({2030, 3, 15}, 0, 0, 1));
    game.go(kLevel);
    EXPECT_FALSE(fresh(today())) << "no daily check inside the level";
    game.go(kMenu);
    EXPECT_TRUE(fresh(today()));
    EXPECT_EQ(engine::parseLocalDateTime(game.prefs().getString("LastResetDate")), (CalendarDate{2030, 3, 15}));
}

// An unusable slot of today's draw is drawn anew on its own: the slots that were read keep their missions
// and progress, so a completed mission does not pay again. An unusable draw date draws all three.
TEST(Missions, UnusableSavedMissionsAreRedrawnAndTheOthersKept) {
    // Written exactly as missionToJson writes a mission, because the kept slots are compared as
    // text below. Its progress of 2 also keeps it from passing as newly drawn.
    const std::string good =
        R"({"missionName":"Watch 3 Ads","requiredActions":3,"currentProgress":2,"completed":false})";
    // Already completed, so if it were paid again the saved 7 peanuts would change.
    const std::string done =
        R"({"missionName":"Kill Cyborg with bomb","requiredActions":1,"currentProgress":1,"completed":true})";
    const CalendarDate later{2030, 3, 20};
    // Which slots the row expects to be drawn anew: none, the middle one alone, or all three.
    enum Drawn { kNone, kSlot1, kAll };
    const struct {
        const char* what;
        std::string slot1; // "-" leaves the key out
        std::string lastReset;
        Drawn drawn;
        CalendarDate drawDate;
    } cases[] = {
        {"a sound saved day", R"({"missionName":"Hit Mega","requiredActions":1,"currentProgress":0,"completed":false})",
         dateText(kToday), kNone, kToday},
        {"a missing slot", "-", dateText(kToday), kSlot1, kToday},
        {"an empty slot", "", dateText(kToday), kSlot1, kToday},
        {"not JSON", "{\"missionName\":", dateText(kToday), kSlot1, kToday},
        {"not an object", "[1,2,3]", dateText(kToday), kSlot1, kToday},
        {"a name that is a number", R"({"missionName":5,"requiredActions":1,"currentProgress":0,"completed":false})",
         dateText(kToday), kSlot1, kToday},
        {"a member missing", R"({"missionName":"Hit Mega","requiredActions":1,"currentProgress":0})", dateText(kToday),
         kSlot1, kToday},
        {"a negative progress",
         R"({"missionName":"Hit Mega","requiredActions":1,"currentProgress":-1,"completed":false})", dateText(kToday),
         kSlot1, kToday},
        {"a draw date that is not a date", good, "14/03/2030 09:00", kAll, kToday},
        {"an unusable slot under a later draw date", "[]", dateText(later), kSlot1, later},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Game game(dir);
        auto& prefs = game.prefs();
        // Everything is saved before the scene opens, since the manager reads the slots and the
        // draw date as it starts.
        prefs.setString("LastResetDate", c.lastReset);
        prefs.setString("DailyMission0", good);
        if (c.slot1 != "-") prefs.setString("DailyMission1", c.slot1);
        prefs.setString("DailyMission2", done);
        prefs.setInt("totalpeanuts", 7);
        prefs.setInt("Achievement_0_CurrentProgress", 300);
        prefs.setInt("Achievement_0_Status", 1);
        game.open(kMenu);
        // Slots 0 and 2 were saved with progress, so all three look new only when all three were
        // redrawn.
        EXPECT_EQ(fresh(today()), c.drawn == kAll);
        if (c.drawn != kAll) {
            EXPECT_EQ(quorzy::missionToJson(today()[0]), good);
            EXPECT_EQ(quorzy::missionToJson(today()[2]), done);
        }
        if (c.drawn == kSlot1) {
            EXPECT_EQ(today()[1].currentProgress, 0);
            EXPECT_FALSE(today()[1].completed);
            // A single redrawn slot must also avoid the missions kept in the other two, so that
            // the day still has three distinct ones.
            EXPECT_NE(today()[1].missionName, today()[0].missionName);
            EXPECT_NE(today()[1].missionName, today()[2].missionName);
        }
        // One line for each load that had to redraw, whether that was one slot or all three.
        EXPECT_EQ(game.logLinesStartingWith("Missions:"), c.drawn == kNone ? 0 : 1);
        // Redrawing one slot leaves the draw date alone, even one later than today: the 20th stays
        // although the clock says the 14th. Only the unreadable date is replaced by today's.
        EXPECT_EQ(engine::parseLocalDateTime(prefs.getString("LastResetDate")), c.drawDate);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(quorzy::missionFromJson(prefs.getString("DailyMission" + std::to_string(i))));
        EXPECT_EQ(prefs.getInt("totalpeanuts"), 7);
        EXPECT_EQ(prefs.getInt("Achievement_0_CurrentProgress"), 300);
        EXPECT_EQ(prefs.getInt("Achievement_0_Status"), 1);
    }
}

TEST(Missions, RealRunsOfTheGameDrawByTheirDate) {
    TempDir dir;
    // Each call is a separate run on the same folder, so the second and third are restarts.
    auto run = [&](const char* date) {
        const auto r = testing_support::runGame(dir, {"--scene", "MainMenu", "--frames", "3", "--date", date});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.dump["prefs"];
    };
    const auto first = run("2030-03-14");
    EXPECT_EQ(first["LastResetDate"], "2030-03-14 12:00:00");
    // The whole set of preferences is compared, so the second start may not change any other saved
    // value either.
    EXPECT_EQ(run("2030-03-14"), first) << "a restart on the same day keeps the missions";
    EXPECT_EQ(run("2030-03-15")["LastResetDate"], "2030-03-15 12:00:00");
}

} // namespace
