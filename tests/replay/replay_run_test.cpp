// Whole runs of the real game: a headless attempt leaves its record in the data folder, and --replay plays
// it back to the same dump; a record whose outcome was changed does not replay.
#include "app/InstanceLock.h"
#include "replay/RecordCodec.h"
#include "replay/RecordStore.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

using testing_support::GameRun;
using testing_support::replayGame;
using testing_support::runGame;
using testing_support::TempDir;

// What a replay must give back: the run's own state, not what the session around it did. The services
// the menu made come first in a played session and among the level's objects in a replay: the objects
// are compared as a set, without the multiplayer runner's controller the menu keeps across scenes.
nlohmann::json runPart(const nlohmann::json& dump) {
    nlohmann::json out;
    for (const char* key :
         {"frame", "time", "scene", "gameState", "avatar", "boss", "score", "scoreAPI", "gapScore", "spawner"})
        if (dump.contains(key)) out[key] = dump[key];
    std::vector<std::string> objects;
    for (const auto& o : dump.value("objects", nlohmann::json::array()))
        if (o.value("name", "") != "NetworkRunnerController") objects.push_back(o.dump());
    std::sort(objects.begin(), objects.end());
    out["objects"] = objects;
    return out;
}

TEST(ReplayRun, ARecordedHeadlessRunReplaysToTheSameDump) {
    TempDir played, replayed;
    // From the menu into MEGA, a death, the continue, a swipe and a second death.
    const GameRun run = runGame(played, {"--scene", "0", "--seconds", "60", "--seed", "7"},
                                "at 1 click MegaButton\nevery 0.45 tap from 2 until 25\nat 32 click ContinueButton\n"
                                "every 0.45 tap from 33 until 50\nat 40 swipe left\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto runs = played.path() / "runs";
    EXPECT_FALSE(std::filesystem::exists(runs / "run-000002.qzr")) << "the continue stays in the attempt";
    const auto record = runs / "run-000001.qzr";
    auto decoded = quorzy::replay::readRecordFile(record);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->mode(), "megamode");
    EXPECT_EQ(decoded->outcome.score, run.dump["score"]);
    EXPECT_GT(run.dump["score"].get<int>(), 0) << "a run that scores";
    EXPECT_TRUE(decoded->outcome.deathFrame);

    const GameRun again = replayGame(replayed, record);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(runPart(again.dump), runPart(run.dump));
    EXPECT_FALSE(std::filesystem::exists(replayed.path() / "runs")) << "a replay is not recorded again";
    EXPECT_FALSE(std::filesystem::exists(replayed.path() / "prefs.json")) << "nor does it touch the saved values";

    auto lock = quorzy::app::InstanceLock::acquire(played.path());
    ASSERT_TRUE(lock) << lock.error();
    const GameRun beside = replayGame(played, record);
    EXPECT_EQ(beside.exitCode, 0) << "a replay runs beside a game on the same data folder\n" << beside.output;
}

TEST(ReplayRun, AHeldRunReplaysItsHeldTapsToTheSameDump) {
    TempDir played, replayed;
    // Held presses, a short one and a long one; the taps in between come from the hold alone.
    const GameRun run = runGame(played, {"--seconds", "8", "--seed", "5", "--invincible", "--pref", "holdtorise=1"},
                                "at 1 hold 0.3\nat 1.5 hold 7\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_GT(run.dump["avatar"]["y"].get<float>(), -1.0f) << "the hold kept it aloft";
    const GameRun again = replayGame(replayed, played.path() / "runs" / "run-000001.qzr");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(runPart(again.dump), runPart(run.dump));
}

// Space taps on its release, so a press of Space that resumes a paused game would tap once play goes on
// unless it is kept from the game, and from the record, which must replay to the same run.
TEST(ReplayRun, APressThatResumesThePauseIsNoTap) {
    TempDir bySpace, byClick, replayed;
    const std::vector<std::string> args{"--seconds", "6", "--pref", "focuspause=1"};
    const GameRun space = runGame(bySpace, args, "at 1 tap\nat 1.5 focus lost\nat 3 key space\n");
    const GameRun click = runGame(byClick, args, "at 1 tap\nat 1.5 focus lost\nat 3 tap\n");
    ASSERT_EQ(space.exitCode, 0) << space.output;
    ASSERT_EQ(click.exitCode, 0) << click.output;
    EXPECT_EQ(space.dump["avatar"], click.dump["avatar"]) << "neither resume reached the avatar";
    const GameRun again = replayGame(replayed, bySpace.path() / "runs" / "run-000001.qzr");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(runPart(again.dump), runPart(space.dump));
}

// At a death the game asks whether the backend can be reached and shows that it waits. A session that ends
// while it waits must still replay, though a replay's answers come at other frames than the played ones.
TEST(ReplayRun, ASessionEndedWhileTheDeathWaitsForTheBackendReplays) {
    TempDir first;
    ASSERT_EQ(runGame(first, {"--seconds", "4"}, "at 0.5 tap\n").exitCode, 0);
    auto died = quorzy::replay::readRecordFile(first.path() / "runs" / "run-000001.qzr");
    ASSERT_TRUE(died && died->outcome.deathFrame);
    for (const std::uint32_t after : {1u, 5u}) {
        SCOPED_TRACE(after);
        TempDir played, replayed;
        const std::string frames = std::to_string(*died->outcome.deathFrame + 1 + after);
        const GameRun run = runGame(played, {"--frames", frames}, "at 0.5 tap\n");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_NE(testing_support::findObject(run.dump, "InternetLoadingPanel"), nullptr) << "still waiting";
        const GameRun again = replayGame(replayed, played.path() / "runs" / "run-000001.qzr");
        EXPECT_EQ(again.exitCode, 0) << again.output;
    }
}

TEST(ReplayRun, ALevelLeftBeforeTheFirstTapLeavesNoRecord) {
    TempDir dir;
    ASSERT_EQ(runGame(dir, {"--seconds", "3"}).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "runs"));
}

TEST(ReplayRun, ARecordThatDoesNotReplayAsItSaysFails) {
    TempDir played;
    ASSERT_EQ(runGame(played, {"--seconds", "8"}, "every 0.5 tap from 1\n").exitCode, 0);
    const auto file = played.path() / "runs" / "run-000001.qzr";
    auto record = quorzy::replay::readRecordFile(file);
    ASSERT_TRUE(record) << record.error();
    record->outcome.score += 100;
    ASSERT_TRUE(quorzy::replay::writeRecordFile(file, *record));
    GameRun run = replayGame(played, file);
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("the replay ended at score"), std::string::npos) << run.output;

    std::ofstream(file, std::ios::trunc) << "QZRR but nothing else";
    run = replayGame(played, file);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("run record"), std::string::npos) << run.output;
}

} // namespace
