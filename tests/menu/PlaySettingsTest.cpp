// The settings that make the game playable for more people: each is switched on from the settings panel,
// lands in the saved file at once, and a later start of the real game on that data folder plays
// differently in the way the setting says, against a start with nothing saved.
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Render.h"
#include "tests/menu/MenuFixture.h"
#include "tests/net/RecordingServer.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using menu_test::MenuFixture;
using net_test::RecordingServer;
using testing_support::GameRun;
using testing_support::runGame;
using testing_support::TempDir;

using json = nlohmann::json;

// Checks each setting from both ends. A menu running inside the test is clicked and the
// preferences file read back; then runGame starts the game on the same data folder, and the case's
// own function compares its JSON dump with that of a start on an empty folder. Larger text and key
// rebinding show in the menu itself, so their tests open a second MenuFixture on the folder
// instead of running the game. The folder is what carries state between two starts, and the first
// menu is closed before the second start begins.
float avatarY(const json& dump) { return dump["avatar"]["y"].get<float>(); }
float avatarX(const json& dump) { return dump["avatar"]["x"].get<float>(); }
// How far the view is ahead of the avatar: the swipe's camera shift.
float cameraLead(const json& dump) {
    // A dump without a main camera gives -100, which fails both the check for 2.5 and the check
    // for more than 2.9, so a missing object can't pass for a view that stayed put.
    const json* camera = testing_support::findObject(dump, "Main Camera");
    return camera ? (*camera)["x"].get<float>() - avatarX(dump) : -100;
}
// The log is searched in its serialised JSON form, where quotes and backslashes are escaped, so
// `part` has to be free of both to be found.
bool logHas(const json& dump, const std::string& part) { return dump["log"].dump().find(part) != std::string::npos; }

// The size the menu draws the label of the settings row `row` at.
int labelSize(MenuFixture& m, const std::string& label) {
    // A frame is run first so that the draw list read below reflects a click made just before the
    // call.
    m.frames(1);
    // The first text command whose text equals the label decides. A label that is not drawn gives
    // 0, which the caller's ASSERT_GT catches before 0 could be compared with 0 * 1.25.
    for (const engine::DrawCommand& c : m.engine().renderer().list().commands)
        if (c.kind == engine::DrawCommand::Kind::Text && c.asset == label) return c.fontSize;
    return 0;
}

// One setting with the run that brings out its effect. Both starts get the same arguments and
// script, so what separates their dumps is the data folder.
struct PlayCase {
    const char* row; // "HoldToRise" -> "HoldToRiseOnButton", lamp "HoldToRiseOn"
    const char* key;
    std::vector<std::string> args; // of the headless start after the restart
    std::string script;
    // Compares the start with the setting on against one with nothing saved.
    std::function<void(const json& on, const json& off)> differs;
};

// Length and seed are fixed, so a difference between the two dumps comes from the setting and not
// from chance.
const std::vector<std::string> kLevelFlight{"--invincible", "--seconds", "10", "--seed", "3"};

// The comparisons take the dump with the setting on first. Both parameters have the same type, so
// swapping them would compile and turn the expectations round.
const PlayCase kCases[] = {
    {"HoldToRise", "holdtorise", kLevelFlight, "at 1 hold 9\n",
     [](const json& on, const json& off) {
         // The script holds from second 1 for 9 seconds, so the press lasts to the end of the
         // ten-second run and the dump shows the avatar while held. The bounds of -1.0 and -1.5
         // leave half a unit between the two outcomes.
         EXPECT_GT(avatarY(on), -1.0f) << "a held press keeps the avatar in the field";
         EXPECT_LT(avatarY(off), -1.5f) << "without it a held press is one tap, and the avatar lies on the floor";
     }},
    {"AssistSpeed", "assistspeed", kLevelFlight, "every 0.6 tap from 1\n",
     [](const json& on, const json& off) {
         // Both runs tap at the same moments, and the margin of 2 units keeps a rounding
         // difference from passing as a slower run.
         EXPECT_LT(avatarX(on), avatarX(off) - 2) << "the run scrolls slower";
         EXPECT_TRUE(testing_support::findObject(on, "AssistMark")) << "and says it is an assist run";
         EXPECT_FALSE(testing_support::findObject(off, "AssistMark"));
     }},
    {"ReducedMotion", "reducedmotion", kLevelFlight, "every 0.6 tap from 1\nat 3 swipe left\n",
     [](const json& on, const json& off) {
         // The view leads by 2.5 before the swipe at second 3. The other run has to pass 2.9,
         // which proves that the swipe moves the view at all when the setting is off.
         EXPECT_FLOAT_EQ(cameraLead(on), 2.5f) << "the swipe leaves the view where it was";
         EXPECT_GT(cameraLead(off), 2.9f);
         // The whole object is compared, so both effects must be off. The other run is checked for
         // bloom alone, because motion blur is off there too with nothing saved.
         EXPECT_EQ(on["postEffects"], (json{{"bloom", false}, {"motionBlur", false}}));
         EXPECT_EQ(off["postEffects"]["bloom"], true);
     }},
    {"FocusPause",
     "focuspause",
     {"--seconds", "6"},
     "at 1 tap\nat 1.5 focus lost\nat 4.5 tap\n",
     [](const json& on, const json& off) {
         // Focus goes at 1.5 and the resuming tap comes at 4.5, so 3 of the 6 seconds don't count
         // and the game clock ends at 3.0. The 0.05 allows for frames at the edges of the pause.
         EXPECT_NEAR(on["time"].get<double>(), 3.0, 0.05) << "three seconds stood still";
         EXPECT_TRUE(logHas(on, "Paused: tap, click or press A to resume") && logHas(on, "Resumed"));
         EXPECT_FALSE(on["paused"].get<bool>()) << "the tap resumed it";
         EXPECT_NEAR(off["time"].get<double>(), 6.0, 0.05);
         EXPECT_FALSE(logHas(off, "Paused"));
     }},
};

TEST(PlaySettings, EachIsOffWithNothingSaved) {
    RecordingServer server;
    server.reply({200, "[]"});
    MenuFixture m(server.url("/"));
    m.click("SettingsButton");
    // The names are listed by hand because LargerText has no entry in kCases; a new row needs
    // adding here too if its default is to be checked.
    for (const char* row : {"HoldToRise", "AssistSpeed", "ReducedMotion", "FocusPause", "LargerText"})
        EXPECT_FALSE(m.shown(std::string(row) + "On")) << row;
}

TEST(PlaySettings, EachChangesWhatItSaysAfterARestart) {
    for (const PlayCase& c : kCases) {
        SCOPED_TRACE(c.row);
        // `data` receives the setting and `fresh` stays without one as the baseline. Both are made
        // anew for each case, so a setting saved for one can't leak into the next.
        TempDir data, fresh;
        RecordingServer server;
        server.reply({200, "[]"});
        {
            MenuFixture m(server.url("/"), data.path());
            m.click("SettingsButton");
            m.click(std::string(c.row) + "OnButton");
            m.frames(1);
            EXPECT_TRUE(m.shown(std::string(c.row) + "On")) << "the lamp lights";
            engine::Log log;
            // A second Preferences object reads the folder while the menu is still open, so the 1
            // must already be on disk and can't come from a save at shutdown.
            EXPECT_EQ(1, engine::Preferences(data.path(), log).getInt(c.key)) << "saved at once";
        }
        const GameRun on = runGame(data, c.args, c.script);
        const GameRun off = runGame(fresh, c.args, c.script);
        // A failed start ends the whole test here with the program's output, before a useless dump
        // is compared; the cases after it are then not tried.
        ASSERT_EQ(on.exitCode, 0) << on.output;
        ASSERT_EQ(off.exitCode, 0) << off.output;
        c.differs(on.dump, off.dump);
    }
}

TEST(PlaySettings, LargerTextDrawsTheMenuLargerAfterARestartAndOffAgain) {
    TempDir data;
    RecordingServer server;
    server.reply({200, "[]"});
    int normal = 0;
    {
        MenuFixture m(server.url("/"), data.path());
        m.click("SettingsButton");
        normal = labelSize(m, "Hold to rise");
        ASSERT_GT(normal, 0);
        m.click("LargerTextOnButton");
        // The enlarged size is cut to a whole number, not rounded: 30 would give 37, not 38.
        EXPECT_EQ(labelSize(m, "Hold to rise"), static_cast<int>(static_cast<float>(normal) * 1.25f));
    }
    MenuFixture again(server.url("/"), data.path());
    again.click("SettingsButton");
    EXPECT_EQ(labelSize(again, "Hold to rise"), static_cast<int>(static_cast<float>(normal) * 1.25f));
    EXPECT_TRUE(again.shown("LargerTextOn"));
    again.click("LargerTextOffButton");
    EXPECT_EQ(labelSize(again, "Hold to rise"), normal);
    // The fallback of -1 tells a saved 0 from a key that was removed.
    EXPECT_EQ(0, again.prefs().getInt("largertext", -1));
}

TEST(PlaySettings, TheTapKeyIsReboundByPositionAndKeptAcrossARestart) {
    TempDir data;
    RecordingServer server;
    server.reply({200, "[]"});
    // Runs one frame holding the key and, if named, the button click. Having both in the same
    // frame is the case of a button pressed by keyboard, where one key press must not also count
    // as the answer.
    const auto press = [](MenuFixture& m, int scancode, const char* button = nullptr) {
        engine::InputFrame f;
        f.scancodePressed = scancode;
        if (button) f.clickedButtons.push_back(button);
        m.engine().runFrame(f, 1.0 / 60);
    };
    // Scancodes stand for a key's position and not for the letter printed on it, so the test does
    // not depend on the keyboard layout.
    constexpr int kW = 26, kQ = 20, kEnter = 40, kEscape = 41;
    {
        MenuFixture m(server.url("/"), data.path());
        m.click("SettingsButton");
        EXPECT_EQ("Tap: Space", m.text("TapKeyButtonLabel"));
        press(m, kEnter, "TapKeyButton"); // the key that pressed the button is not the new one
        EXPECT_EQ("Tap: press a key", m.text("TapKeyButtonLabel"));
        press(m, kW);
        EXPECT_EQ("Tap: W", m.text("TapKeyButtonLabel"));
        engine::Log log;
        EXPECT_EQ(kW, engine::Preferences(data.path(), log).getInt("tapkey")) << "saved at once";
        press(m, kQ);
        EXPECT_EQ("Tap: W", m.text("TapKeyButtonLabel")) << "only the key pressed while asked for counts";
    }
    MenuFixture again(server.url("/"), data.path());
    again.click("SettingsButton");
    EXPECT_EQ("Tap: W", again.text("TapKeyButtonLabel"));
    again.click("SwipeLeftKeyButton");
    press(again, kEscape);
    EXPECT_EQ("Swipe ahead: Left", again.text("SwipeLeftKeyButtonLabel")) << "Escape keeps the key it had";
    // Cancelling writes nothing: the fallback of -1 comes back because the key is absent, not
    // because the default was saved.
    EXPECT_EQ(-1, again.prefs().getInt("swipeleftkey", -1));
}

} // namespace
