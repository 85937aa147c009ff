// Every mission of the pool completed by a few minutes of ordinary play of the real game: scripted taps,
// one mission drawn for today, its completion read back from the saved slot and the log. The runs fly
// invincible (the taps keep the avatar in the field but don't steer round pipes), except the one that
// needs deaths: each of its runs dies, takes the continue, and starts as a mode chosen afresh does.
#include "progression/MissionTable.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace quorzy::missions;

struct Play {
    std::string_view mission;
    const char* scene;
    const char* mode;
    const char* seconds; // of game time, per run
    const char* seed;
    int runs = 1;
};

void PrintTo(const Play& play, std::ostream* out) { *out << play.mission << " in " << play.scene << ", " << play.mode; }

const std::string kFlying = "at 0.3 click BoosterStartButton\nevery 0.6 tap from 1\n"; // the click starts Play & Earn
const std::string kDieAndContinue = "at 0.5 tap\nat 4 click ContinueButton\n";

class MissionInPlay : public testing::TestWithParam<Play> {};

TEST_P(MissionInPlay, IsCompleted) {
    const Play& play = GetParam();
    const auto pool = quorzy::missions::pool();
    const auto mission =
        std::find_if(pool.begin(), pool.end(), [&](const auto& m) { return m.missionName == play.mission; });
    ASSERT_NE(mission, pool.end());
    const std::string name(play.mission);
    const std::string slot = R"({"missionName":")" + name + R"(","requiredActions":)" +
                             std::to_string(mission->requiredActions) + R"(,"currentProgress":0,"completed":false})";
    testing_support::TempDir dir;
    testing_support::GameRun run;
    for (int i = 0; i < play.runs; ++i) {
        std::vector<std::string> args{
            "--scene",    play.scene, "--seed",     play.seed, "--seconds",
            play.seconds, "--date",   "2030-03-14", "--pref",  std::string("mode=") + play.mode};
        if (i == 0)
            args.insert(args.end(), {"--pref", "LastResetDate=2030-03-14 12:00:00", "--pref", "DailyMission0=" + slot});
        if (play.runs == 1)
            args.push_back("--invincible");
        else
            args.insert(args.end(), {"--pref", "continueoption=yes"}); // what choosing the mode in the menu does
        run = testing_support::runGame(dir, args, play.runs == 1 ? kFlying : kDieAndContinue);
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    const auto saved = nlohmann::json::parse(run.dump["prefs"]["DailyMission0"].get<std::string>());
    EXPECT_EQ(saved["missionName"], name);
    EXPECT_EQ(saved["completed"], true) << saved.dump();
    const auto& log = run.dump["log"];
    EXPECT_NE(std::find(log.begin(), log.end(), "Mission completed: " + name), log.end());
}

INSTANTIATE_TEST_SUITE_P(EachOfThePool, MissionInPlay,
                         testing::Values(Play{kKillCyborgWithDrone, "1-Level", "play&earn", "240", "2"},
                                         Play{kKillCyborgWithMoonPet, "1-Level", "play&earn", "240", "3"},
                                         Play{kKillCyborgWithBomb, "1-Level", "play&earn", "240", "3"},
                                         Play{kBlowUpFireballs, "4-Hell_Level", "megamode", "180", "1"},
                                         Play{kWatchAds, "1-Level", "megamode", "5", "1", 3},
                                         Play{kHitMega, "1-Level", "play&earn", "240", "1"},
                                         Play{kMegaWithoutLosingAHeart, "1-Level", "play&earn", "240", "1"}),
                         [](const testing::TestParamInfo<Play>& info) {
                             std::string name;
                             for (char c : info.param.mission)
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

} // namespace
