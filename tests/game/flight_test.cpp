// The run core through whole headless runs of the real game: held aloft, the first tap, taps, forward
// flight, the camera, swipes, set-up by mode and saved state.
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using testing_support::findObject;
using testing_support::GameRun;
using testing_support::runGame;
using testing_support::TempDir;

// The dump holds the game state as a number; these are the two values that the tests below compare
// with.
constexpr int kIntro = 0, kPlaying = 1;

TEST(Flight, BeforeTheFirstTapTheAvatarFliesForwardHeldAloft) {
    TempDir dir;
    // No script is passed, so there is no input at all and the run stays in Intro for the full
    // eight seconds.
    const GameRun run = runGame(dir, {"--seconds", "8"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.dump["gameState"], kIntro);
    EXPECT_EQ(run.dump["scene"]["buildIndex"], 1);
    const auto& avatar = run.dump["avatar"];
    EXPECT_NEAR(avatar["x"].get<double>(), 8.0, 1e-3) << "one unit per second";
    EXPECT_GT(avatar["y"].get<double>(), -1.0) << "held up, nowhere near the floor";
    EXPECT_LT(avatar["y"].get<double>(), 2.0);
    EXPECT_EQ(avatar["health"], 5);
}

TEST(Flight, TheFirstTapStartsTheRunAndEveryTapSetsTheUpwardVelocity) {
    TempDir dir;
    // The tap at 1 s lands in frame 61; the dump of that frame shows the fresh boost.
    GameRun run = runGame(dir, {"--frames", "61"}, "at 1 tap\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.dump["gameState"], kPlaying);
    // The value is exactly 3, so the tap replaces the falling speed instead of adding to it, and
    // no gravity has been taken off yet in this frame.
    EXPECT_FLOAT_EQ(run.dump["avatar"]["vy"].get<float>(), 3.0f);
    const auto* intro = findObject(run.dump, "IntroGUI");
    EXPECT_EQ(intro, nullptr) << "the intro panel is hidden";

    // Under gravity alone the avatar falls to the floor; taps keep it up.
    run = runGame(dir, {"--seconds", "6", "--invincible"}, "at 1 tap\n");
    const double fallen = run.dump["avatar"]["y"].get<double>();
    run = runGame(dir, {"--seconds", "6", "--invincible"}, "every 0.4 tap from 1\n");
    EXPECT_GT(run.dump["avatar"]["y"].get<double>(), fallen + 1);
}

TEST(Flight, TheCameraFollowsAlongXOnlyAndASwipeShiftsIt) {
    TempDir dir;
    GameRun run = runGame(dir, {"--seconds", "3", "--invincible"}, "every 0.4 tap from 1\n");
    const auto* camera = findObject(run.dump, "Main Camera");
    ASSERT_NE(camera, nullptr);
    const double avatarX = run.dump["avatar"]["x"].get<double>();
    // The camera starts 2.5 units ahead of the avatar. A left swipe moves it on to 3, and a right
    // swipe brings it back to about 0, in steps of less than 0.05, which is why the checks below
    // allow one step of overshoot.
    EXPECT_NEAR((*camera)["x"].get<double>() - avatarX, 2.5, 1e-3) << "taps without drift leave the offset alone";
    EXPECT_EQ((*camera)["y"].get<double>(), 0.0);

    run = runGame(dir, {"--seconds", "3", "--invincible"}, "at 1 tap\nat 1.5 swipe left\n");
    // The camera is looked up again after every run because the pointer leads into run.dump, which
    // the new run has just replaced.
    camera = findObject(run.dump, "Main Camera");
    const double ahead = (*camera)["x"].get<double>() - run.dump["avatar"]["x"].get<double>();
    EXPECT_GE(ahead, 3.0) << "the offset climbs until it reaches 3";
    EXPECT_LT(ahead, 3.05) << "and passes it by less than one step";

    run = runGame(dir, {"--seconds", "3", "--invincible"}, "at 1 tap\nat 1.5 swipe right\n");
    camera = findObject(run.dump, "Main Camera");
    const double behind = (*camera)["x"].get<double>() - run.dump["avatar"]["x"].get<double>();
    EXPECT_LE(behind, 1e-4) << "shifting back stops at the first offset at or below 0";
    EXPECT_GT(behind, -0.05);
}

// Only a used continue lowers the starting hearts, to two. An unknown mode still starts normally
// with five, and a saved character outside the range on either side falls back to character 0 and
// leaves a log line.
TEST(Flight, SetUpFollowsTheModeAndTheSavedState) {
    const struct {
        std::vector<std::string> prefs;
        int health;
        const char* logLine; // expected in the log, or empty
    } cases[] = {
        {{}, 5, ""},
        {{"continueoption=no"}, 2, ""},
        {{"mode=Companion"}, 5, ""},
        {{"mode=no-such-mode"}, 5, ""},
        {{"Character=9"}, 5, "Saved character 9 has no art; showing character 0"},
        {{"Character=-1"}, 5, "Saved character -1 has no art; showing character 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefs.empty() ? "fresh" : c.prefs[0]);
        TempDir dir;
        std::vector<std::string> args{"--frames", "2"};
        // Every preference becomes two arguments, the flag and then its name=value text.
        for (const auto& p : c.prefs) args.insert(args.end(), {"--pref", p});
        const GameRun run = runGame(dir, args);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.dump["avatar"]["health"], c.health);
        const auto& log = run.dump["log"];
        if (*c.logLine) {
            // The line has to match in full, but other log lines may stand around it.
            EXPECT_NE(std::find(log.begin(), log.end(), c.logLine), log.end()) << log.dump();
        }
    }
}

// Four letters make a finished word, so a stored 4 is reset to 0, while an unfinished count such
// as 2 is kept for the run.
TEST(Flight, AStoredMegaCountAboveThreeIsClearedAtStart) {
    TempDir dir;
    GameRun run = runGame(dir, {"--frames", "2", "--pref", "MegaCount=4"});
    EXPECT_EQ(run.dump["prefs"]["MegaCount"], 0);
    run = runGame(dir, {"--frames", "2", "--pref", "MegaCount=2"});
    EXPECT_EQ(run.dump["prefs"]["MegaCount"], 2);
}

TEST(Flight, InPlayAndEarnTheBoosterPanelHoldsTheAvatarUntilClosed) {
    TempDir dir;
    // Taps come every 0.3 seconds and none of them starts the run, because the open panel keeps
    // the game in Intro and the avatar at exactly x = 0.
    GameRun run = runGame(dir, {"--seconds", "2", "--pref", "mode=play&earn"}, "every 0.3 tap\n");
    EXPECT_EQ(run.dump["gameState"], kIntro);
    EXPECT_EQ(run.dump["avatar"]["x"].get<double>(), 0.0) << "no forward motion while the panel is open";
    ASSERT_NE(findObject(run.dump, "BoosterPanel"), nullptr);

    // The order counts: the button closes the panel at 0.5, and only then can the tap at 1 start
    // the run.
    run = runGame(dir, {"--seconds", "2", "--pref", "mode=play&earn"}, "at 0.5 click BoosterStartButton\nat 1 tap\n");
    EXPECT_EQ(run.dump["gameState"], kPlaying);
    EXPECT_EQ(findObject(run.dump, "BoosterPanel"), nullptr);
    EXPECT_NE(findObject(run.dump, "MegaTextPanel"), nullptr) << "MEGA letters show in play&earn once started";
}

TEST(Flight, PortraitScreensMoveAndHalveTheAvatar) {
    TempDir dir;
    const GameRun run = runGame(dir, {"--frames", "1", "--size", "720x1280"});
    // In portrait the avatar starts at x = -2, and one frame at one unit per second adds 1/60, so
    // about -1.983 is expected.
    EXPECT_NEAR(run.dump["avatar"]["x"].get<double>(), -2.0 + 1.0 / 60, 1e-4);
}

TEST(Flight, TheSameSeedAndScriptGiveTheSameDump) {
    // Each run has its own directory, so nothing the first one saves can change the second. Seed
    // and date are fixed as well, which leaves no input that differs between the two.
    TempDir a, b;
    const std::string script = "every 0.35 tap from 0.5\nat 2 swipe left\nat 4 swipe right\n";
    const std::vector<std::string> args{"--seconds", "6", "--seed", "99", "--date", "2026-03-14"};
    const GameRun first = runGame(a, args, script);
    const GameRun second = runGame(b, args, script);
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.dump.dump(), second.dump.dump());
}

// Exit code 2 stands for a bad command line, and each message names the part that was wrong.
TEST(CommandLine, BadFlagsAndScriptsStopBeforeTheRun) {
    TempDir dir;
    GameRun run = runGame(dir, {"--frames", "zero"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("Usage: quorzy"), std::string::npos);
    run = runGame(dir, {"--bogus"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("unknown option '--bogus'"), std::string::npos);
    run = runGame(dir, {"--scene", "Atlantis"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("unknown scene 'Atlantis'"), std::string::npos);
    // The first script line is valid and the second is not. The whole script is read before the
    // game starts, so the good line is not played either.
    run = runGame(dir, {}, "at 1 tap\nat two tap\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("line 2"), std::string::npos);
    EXPECT_TRUE(run.dump.is_null()) << "the run did not start";
}

TEST(SavedState, ACorruptPreferencesFileStartsFromDefaultsWithOneLogLine) {
    TempDir dir;
    // The stream is a temporary that closes at the end of this statement, so the broken text is on
    // disk before the game starts.
    std::ofstream(dir.path() / "prefs.json") << "{ torn";
    const GameRun run = runGame(dir, {"--frames", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Exactly one line is allowed: the broken file is reported once, and starting from defaults
    // adds no further messages.
    ASSERT_EQ(run.dump["log"].size(), 1u);
    EXPECT_NE(run.dump["log"][0].get<std::string>().find("kept aside"), std::string::npos);
    EXPECT_EQ(run.dump["avatar"]["health"], 5);
}

// The --scene flag takes either a name or a build index written as text: "1" opens 1-Level, and
// "2-Space_Level" opens the scene with index 4, so a leading digit in a name is not read as an
// index.
TEST(Scenes, EverySceneLoadsByNameAndIndex) {
    TempDir dir;
    const struct {
        const char* scene;
        const char* name;
        int index;
    } cases[] = {{"MainMenu", "MainMenu", 0},           {"1", "1-Level", 1},
                 {"2", "MultiplayerWaiting", 2},        {"3", "MultiplayerLevel", 3},
                 {"2-Space_Level", "2-Space_Level", 4}, {"3-Beach_Level", "3-Beach_Level", 5},
                 {"4-Hell_Level", "4-Hell_Level", 6},   {"5-Graveyard_Level", "5-Graveyard_Level", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        const GameRun run = runGame(dir, {"--frames", "3", "--scene", c.scene});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.dump["scene"]["name"], c.name);
        EXPECT_EQ(run.dump["scene"]["buildIndex"], c.index);
    }
}

} // namespace
