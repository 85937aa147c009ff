// The settings panel and the policy panel of the real main menu: each on/off control plays the click,
// saves its setting at once and moves the menu's indicator; the policy panel shows the balance and opens
// its two links.
#include "engine/platform/Preferences.h"
#include "tests/menu/MenuFixture.h"
#include "tests/net/RecordingServer.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using menu_test::MenuFixture;
using net_test::RecordingServer;
using testing_support::TempDir;

// Drives both panels through MenuFixture, with a server that answers with an empty list. A table
// of row and key pairs lets one loop check sound, indicator, saved value and restart for each
// toggle. These keys are stored inverted, 1 for off and 0 for on, unlike the play settings, where
// 1 means on. The other tests follow the back button through stacked panels and check that the
// policy text is renewed on opening. Every test opens the settings panel first, since the policy
// panel is reached from it.
struct Setting {
    const char* row; // "Music" -> "MusicOnButton", "MusicOffButton", indicator "MusicOn"
    const char* key;
};

constexpr Setting kSettings[] = {
    {"Music", "musictoggle"},
    {"Sound", "soundtoggle"},
    {"Bloom", "bloomtoggle"},
    {"Motion", "motiontoggle"},
    {"Controllers", "controllertoggle"},
    {"Ghost", "ghosttoggle"},
};

std::string named(const char* row, const char* suffix) { return std::string(row) + suffix; }

TEST(SettingsPanel, WithNothingSavedEveryIndicatorShows) {
    RecordingServer server;
    server.reply({200, "[]"});
    MenuFixture m(server.url("/"));
    m.click("SettingsButton");
    for (const Setting& s : kSettings) EXPECT_TRUE(m.shown(named(s.row, "On"))) << s.row;
}

TEST(SettingsPanel, EachControlClicksSavesAtOnceAndSurvivesARestart) {
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.row);
        // A new folder for each row, so the check that the other indicators stay lit is not upset
        // by a row switched off earlier.
        TempDir data;
        RecordingServer server;
        server.reply({200, "[]"});
        {
            MenuFixture m(server.url("/"), data.path());
            m.click("SettingsButton");
            // Counted after the panel is open, so a sound played by the click that opened it is
            // not taken for the toggle's.
            const int clicks = m.plays("click");
            m.click(named(s.row, "OffButton"));
            EXPECT_EQ(clicks + 1, m.plays("click"));
            m.frames(1);
            EXPECT_FALSE(m.shown(named(s.row, "On")));
            for (const Setting& other : kSettings) {
                // Rows are told apart by address, which works because both loops bind references
                // into the same array. With a copy in either loop the row would not recognise
                // itself, and its own dark indicator would fail the test.
                if (&other == &s) continue;
                EXPECT_TRUE(m.shown(named(other.row, "On"))) << "only its own indicator moves";
            }
            // Read from the file itself, as a game killed right now would leave it.
            engine::Log log;
            EXPECT_EQ(1, engine::Preferences(data.path(), log).getInt(s.key));
        }
        MenuFixture again(server.url("/"), data.path());
        again.click("SettingsButton");
        EXPECT_FALSE(again.shown(named(s.row, "On"))) << "off after a restart";
        again.click(named(s.row, "OnButton"));
        again.frames(1);
        EXPECT_TRUE(again.shown(named(s.row, "On")));
        // Switching on again stores an explicit 0; the fallback of -1 would show if the key were
        // erased instead.
        EXPECT_EQ(0, again.prefs().getInt(s.key, -1));
    }
}

TEST(SettingsPanel, AControllersBLeavesThePanelShownAndOnlyThatOne) {
    RecordingServer server;
    server.reply({200, "[]"});
    MenuFixture m(server.url("/"));
    m.click("SettingsButton");
    m.click("PolicyButton");
    // The same input frame is fed in three times, and each runFrame counts as a new press, closing
    // at most one panel.
    engine::InputFrame back;
    back.backPressed = true;
    m.engine().runFrame(back, 1.0 / 60);
    EXPECT_FALSE(m.shown("PolicyBackButton")) << "the policy panel on top closes";
    EXPECT_TRUE(m.shown("SettingsBackButton")) << "the settings panel below it stays";
    m.engine().runFrame(back, 1.0 / 60);
    EXPECT_FALSE(m.shown("SettingsBackButton"));
    EXPECT_TRUE(m.shown("SettingsButton")) << "back on the title screen";
    m.engine().runFrame(back, 1.0 / 60);
    EXPECT_TRUE(m.shown("SettingsButton")) << "where B has nowhere to go";
}

TEST(PolicyPanel, ShowsTheBalanceOfEachOpeningAndOpensBothLinks) {
    RecordingServer server;
    server.reply({200, "[]"});
    // The balance and the privacy link are put into the preferences here. The terms link is not,
    // which is why it is matched further down by its ending and not in full.
    MenuFixture m(server.url("/"), {}, [](engine::Engine& e) {
        e.prefs().setInt("totalpeanuts", 42);
        e.prefs().setString("privacyPolicyLink", "https://example.test/privacy");
    });
    m.click("SettingsButton");
    m.click("PolicyButton");
    EXPECT_EQ("Peanuts: 42", m.text("PolicyPeanutsText"));
    m.click("PrivacyPolicyButton");
    EXPECT_TRUE(m.logged("Open link: https://example.test/privacy"));
    m.click("TermsButton");
    EXPECT_TRUE(m.logContains("Open link: https://") && m.logContains("/terms"));

    m.click("PolicyBackButton");
    // The balance changes while the panel is closed, so reading 7 afterwards proves that the text
    // is filled in on opening and not once when the menu is built.
    m.prefs().setInt("totalpeanuts", 7);
    m.click("PolicyButton");
    EXPECT_EQ("Peanuts: 7", m.text("PolicyPeanutsText"));
}

} // namespace
