// Whole runs of the real game with a ghost: the player's best run of the mode and world flies beside the
// avatar frame by frame and changes nothing of the run; a missing or damaged best, or the ghost switched
// off, means none.
#include "replay/RecordStore.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using testing_support::GameRun;
using testing_support::runGame;
using testing_support::TempDir;

const std::vector<std::string> kMega{"--pref", "mode=megamode", "--seed", "5", "--seconds", "8"};
// The best run lives longer (it dies after about 5 s); the later one taps at another pace.
const char* const kBestTaps = "every 0.55 tap from 1\n";
const char* const kLaterTaps = "every 0.4 tap from 2\n";

std::vector<std::string> with(std::vector<std::string> args, std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
}

std::filesystem::path bestFile(const TempDir& dir) {
    return quorzy::replay::RecordStore(dir.path() / "runs").bestFile("megamode", "1-Level");
}

// A dump without what the ghost itself adds: its entry, its object and the object count.
nlohmann::json withoutGhost(nlohmann::json dump) {
    dump.erase("ghost");
    dump.erase("objectCount");
    auto& objects = dump["objects"];
    for (auto it = objects.begin(); it != objects.end();)
        it = it->value("name", "") == "Ghost" ? objects.erase(it) : it + 1;
    return dump;
}

// The snapshot of `dumps` taken at game time `time`, or null.
const nlohmann::json* snapshotAt(const nlohmann::json& dumps, double time) {
    for (const auto& d : dumps)
        if (std::abs(d["time"].get<double>() - time) < 1e-6) return &d;
    return nullptr;
}

TEST(Ghost, FliesWhereTheBestRunsAvatarWasAtTheSameMoment) {
    // At the best run's frame rate the ghost shows its frame of the same number; at half of it, two of its
    // frames pass in each of the player's.
    for (const char* fps : {"60", "30"}) {
        SCOPED_TRACE(std::string(fps) + " frames a second");
        TempDir dir;
        const GameRun best = runGame(dir, with(kMega, {"--dump-every", "0.1"}), kBestTaps);
        ASSERT_EQ(best.exitCode, 0) << best.output;
        ASSERT_TRUE(std::filesystem::exists(bestFile(dir)));
        ASSERT_FALSE(best.dump.back().contains("ghost")) << "the first run has none to race";
        const GameRun later = runGame(dir, with(kMega, {"--dump-every", "0.1", "--fps", fps}), kLaterTaps);
        ASSERT_EQ(later.exitCode, 0) << later.output;
        int alive = 0, dead = 0;
        for (const nlohmann::json& now : later.dump) {
            const nlohmann::json* was = snapshotAt(best.dump, now["time"].get<double>());
            ASSERT_TRUE(was) << "no snapshot of the best run at " << now["time"];
            SCOPED_TRACE("time " + now["time"].dump());
            ASSERT_TRUE(now.contains("ghost"));
            const nlohmann::json& ghost = now["ghost"];
            EXPECT_EQ(ghost["alive"], !(*was)["avatar"]["dead"].get<bool>());
            if (!ghost["alive"]) {
                ++dead;
                continue;
            }
            ++alive;
            EXPECT_EQ(ghost["x"], (*was)["avatar"]["x"]);
            EXPECT_EQ(ghost["y"], (*was)["avatar"]["y"]);
            EXPECT_FLOAT_EQ(ghost["alpha"].get<float>(), 0.4f);
        }
        EXPECT_GT(alive, 30);
        EXPECT_GT(dead, 10) << "the best run ends before the later one's dump does";
        EXPECT_EQ(later.dump.back()["ghost"]["alpha"], 0) << "the ghost has faded where the best run died";
    }
}

TEST(Ghost, ChangesNothingOfTheRunItFliesBeside) {
    // Both folders hold what the best run saved (its progress, its high score); one keeps no records.
    TempDir raced, alone;
    ASSERT_EQ(runGame(raced, kMega, kBestTaps).exitCode, 0);
    ASSERT_EQ(runGame(alone, kMega, kBestTaps).exitCode, 0);
    std::filesystem::remove_all(alone.path() / "runs");
    const GameRun withGhost = runGame(raced, kMega, kLaterTaps);
    const GameRun without = runGame(alone, kMega, kLaterTaps);
    ASSERT_EQ(withGhost.exitCode, 0) << withGhost.output;
    ASSERT_EQ(without.exitCode, 0) << without.output;
    ASSERT_TRUE(withGhost.dump.contains("ghost"));
    EXPECT_FALSE(without.dump.contains("ghost"));
    EXPECT_EQ(withoutGhost(withGhost.dump), withoutGhost(without.dump));

    // The raced run's own record replays bit for bit, with no ghost.
    const GameRun replayed = testing_support::replayGame(raced, raced.path() / "runs" / "run-000002.qzr");
    EXPECT_EQ(replayed.exitCode, 0) << replayed.output;
    EXPECT_FALSE(replayed.dump.contains("ghost"));
}

TEST(Ghost, NoGhostWithoutAUsableBestRunOrWhenSwitchedOff) {
    enum class Best { None, Damaged, Flown };
    const struct {
        const char* name;
        Best best;
        std::vector<std::string> prefs;
        std::size_t logLines; // "No ghost this run: ..."
    } cases[] = {{"no best run", Best::None, {}, 0},
                 {"a damaged best run", Best::Damaged, {}, 1},
                 {"the ghost switched off", Best::Flown, {"--pref", "ghosttoggle=1"}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.best == Best::Flown) {
            ASSERT_EQ(runGame(dir, kMega, kBestTaps).exitCode, 0);
        }
        if (c.best == Best::Damaged) {
            std::filesystem::create_directories(bestFile(dir).parent_path());
            std::ofstream(bestFile(dir), std::ios::binary) << "QZRR and then nothing that decodes";
        }
        std::vector<std::string> args = kMega;
        args.insert(args.end(), c.prefs.begin(), c.prefs.end());
        const GameRun run = runGame(dir, args, kLaterTaps);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_FALSE(run.dump.contains("ghost"));
        std::size_t lines = 0;
        for (const auto& line : run.dump["log"])
            if (line.get<std::string>().starts_with("No ghost this run: ")) ++lines;
        EXPECT_EQ(lines, c.logLines);
    }
}

} // namespace
