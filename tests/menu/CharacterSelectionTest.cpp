// The characters panel of the real main menu against a loopback backend: unlocking for peanuts (the new
// balance posted), choosing, what survives a restart, and the chosen character flying in the level.
#include "menu/CharacterSelection.h"
#include "engine/core/Object.h"
#include "engine/render/Render.h"
#include "scenes/CharacterArt.h"
#include "tests/menu/MenuFixture.h"
#include "tests/net/RecordingServer.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>

namespace {

using menu_test::MenuFixture;
using net_test::RecordingServer;
using testing_support::TempDir;

constexpr const char* kUpdateDataPath = "/api/update-data";

struct Backend {
    RecordingServer server;
    // "[]" is the default answer for paths without one of their own, so menu requests that don't
    // matter here still get a valid reply.
    Backend() {
        server.reply({200, "[]"});
        server.replyAt(kUpdateDataPath, {200, R"({"success":true})"});
    }
    // The balances posted, in order.
    std::vector<int> postedBalances() const {
        std::vector<int> posted;
        for (const auto& r : server.seen())
            if (r.target == kUpdateDataPath) posted.push_back(nlohmann::json::parse(r.body).value("totalpeanuts", -1));
        return posted;
    }
};

// Gives direct access to the handlers, past the buttons and whether they are shown or
// interactable. Needs the main menu loaded: neither the panel nor its component is checked for
// null.
quorzy::CharacterSelection& selection(MenuFixture& m) {
    return *m.engine().world().find("CharactersPanel")->getComponent<quorzy::CharacterSelection>();
}

void openPanel(MenuFixture& m) {
    m.click("CharactersButton");
    m.frames(1);
}

// n("SelectCharacter", 4, "Button") gives "SelectCharacter4Button"; without a suffix,
// n("CharacterMark", 2) gives "CharacterMark2".
std::string n(const char* stem, int i, const char* suffix = "") { return stem + std::to_string(i) + suffix; }

TEST(CharacterSelection, UnlockingTakesFivePeanutsOnceAndPostsTheBalance) {
    // The price is 5, so 12 leaves 7 and 5 leaves 0, while 4 and -20 stay as they are. posted
    // holds the balances in order: {7} means exactly one post, {} none.
    const struct {
        const char* name;
        int balance;
        bool alreadyUnlocked;
        std::function<void(MenuFixture&)> act;
        int balanceAfter;
        bool unlocked;
        std::vector<int> posted;
    } cases[] = {
        {"enough peanuts", 12, false, [](MenuFixture& m) { m.click("UnlockCharacter3Button"); }, 7, true, {7}},
        {"exactly the price", 5, false, [](MenuFixture& m) { m.click("UnlockCharacter3Button"); }, 0, true, {0}},
        {"one short", 4, false, [](MenuFixture& m) { m.click("UnlockCharacter3Button"); }, 4, false, {}},
        {"a damaged negative balance",
         -20,
         false,
         [](MenuFixture& m) { m.click("UnlockCharacter3Button"); },
         -20,
         false,
         {}},
        {"already unlocked", 12, true, [](MenuFixture& m) { selection(m).UnlockCharacter(3); }, 12, true, {}},
        {"a double click in one frame",
         12,
         false,
         [](MenuFixture& m) {
             // Both clicks travel in one input frame, so no frame passes between them in which the
             // button could be hidden. The second must not take 5 more, down to 2.
             engine::InputFrame f;
             f.clickedButtons = {"UnlockCharacter3Button", "UnlockCharacter3Button"};
             m.engine().runFrame(f, 1.0 / 60);
         },
         7,
         true,
         {7}},
        {"pressed twice by the handler",
         12,
         false,
         [](MenuFixture& m) {
             // The second call finds character 3 unlocked by the first, with no frame or reply in
             // between, and must leave the 7 peanuts alone.
             selection(m).UnlockCharacter(3);
             selection(m).UnlockCharacter(3);
         },
         7,
         true,
         {7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Backend backend;
        MenuFixture m(backend.server.url("/"), {}, [&c](engine::Engine& e) {
            e.prefs().setInt("totalpeanuts", c.balance);
            if (c.alreadyUnlocked) e.prefs().setInt("Character3", 1);
        });
        openPanel(m);
        EXPECT_EQ("Peanuts: " + std::to_string(c.balance), m.text("CharacterPeanutsText"));
        c.act(m);
        // Lets the requests finish; the server's list read below could otherwise miss a post still
        // under way.
        ASSERT_TRUE(m.settle());
        EXPECT_EQ(c.balanceAfter, m.prefs().getInt("totalpeanuts"));
        EXPECT_EQ("Peanuts: " + std::to_string(c.balanceAfter), m.text("CharacterPeanutsText"));
        EXPECT_EQ(c.unlocked ? 1 : 0, m.prefs().getInt("Character3"));
        // The lock, the unlock button and the select button must agree with the saved flag: a
        // locked character shows the first two and can't be selected.
        EXPECT_EQ(!c.unlocked, m.shown("CharacterLock3"));
        EXPECT_EQ(!c.unlocked, m.shown("UnlockCharacter3Button"));
        EXPECT_EQ(c.unlocked, m.interactable("SelectCharacter3Button"));
        EXPECT_EQ(0, m.prefs().getInt("Character")) << "unlocking does not choose";
        EXPECT_EQ(c.posted, backend.postedBalances());
        EXPECT_TRUE(m.shown("CharacterLock4")) << "the others stay locked";
    }
}

TEST(CharacterSelection, AnUnlockIsOnDiskAndKeptAfterARestart) {
    // Both menus use this folder, so it is declared outside the inner scope, which closes the
    // first menu before the second one opens.
    TempDir data;
    Backend backend;
    {
        MenuFixture m(backend.server.url("/"), data.path(),
                      [](engine::Engine& e) { e.prefs().setInt("totalpeanuts", 6); });
        openPanel(m);
        m.click("UnlockCharacter5Button");
        // Read back from the file itself, as a game killed right now would leave it.
        engine::Log log;
        // The menu is still alive here, so the values can't come from a save made at its shutdown.
        // 6 less 5 leaves 1.
        const engine::Preferences onDisk(data.path(), log);
        EXPECT_EQ(1, onDisk.getInt("Character5"));
        EXPECT_EQ(1, onDisk.getInt("totalpeanuts"));
    }
    // No preferences are seeded this time: what the panel shows comes from the folder.
    MenuFixture again(backend.server.url("/"), data.path());
    openPanel(again);
    EXPECT_FALSE(again.shown("CharacterLock5"));
    EXPECT_FALSE(again.shown("UnlockCharacter5Button"));
    EXPECT_TRUE(again.shown("CharacterLock4"));
    EXPECT_EQ("Peanuts: 1", again.text("CharacterPeanutsText"));
}

TEST(CharacterSelection, TheMarkShowsOnTheChosenCharacterOnly) {
    const struct {
        const char* name;
        int saved;  // -1: nothing saved
        int marked; // -1: no mark
    } cases[] = {
        {"fresh: the first character", -1, 0},
        {"saved 0", 0, 0},
        {"saved 2", 2, 2},
        {"an index with no character", 9, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Backend backend;
        MenuFixture m(backend.server.url("/"), {}, [&c](engine::Engine& e) {
            // -1 leaves the key unset, a different case from a saved 0 though both mark character
            // 0.
            if (c.saved >= 0) e.prefs().setInt("Character", c.saved);
        });
        openPanel(m);
        // With marked at -1 no index matches, so every mark must be hidden.
        for (int i = 0; i < quorzy::scenes::kCharacterCount; ++i)
            EXPECT_EQ(i == c.marked, m.shown(n("CharacterMark", i))) << i;
    }
}

TEST(CharacterSelection, ChoosingMovesTheMarkSavesTheIndexAndClicksOnce) {
    Backend backend;
    // Character 2 is unlocked in advance, otherwise its select button would be out of reach like
    // character 4's below.
    MenuFixture m(backend.server.url("/"), {}, [](engine::Engine& e) { e.prefs().setInt("Character2", 1); });
    openPanel(m);
    // Opening the panel was itself a click and may have played the sound, so plays are counted
    // from here.
    const int clicks = m.plays("click");
    m.click("SelectCharacter2Button");
    EXPECT_EQ(clicks + 1, m.plays("click"));
    EXPECT_EQ(2, m.prefs().getInt("Character"));
    EXPECT_TRUE(m.shown("CharacterMark2"));
    EXPECT_FALSE(m.shown("CharacterMark0"));

    m.click("SelectCharacter4Button"); // still locked: out of reach
    EXPECT_EQ(2, m.prefs().getInt("Character"));
    EXPECT_TRUE(m.shown("CharacterMark2"));

    selection(m).SelectCharacter(4); // the handler itself does not look at the lock
    EXPECT_EQ(4, m.prefs().getInt("Character"));
    EXPECT_FALSE(m.shown("CharacterMark2"));
    EXPECT_TRUE(m.shown("CharacterMark4"));

    // Indexes run from 0 to kCharacterCount - 1, so the count itself, 6 here, is the first one
    // past the end. The earlier choice of 4 must survive.
    selection(m).SelectCharacter(quorzy::scenes::kCharacterCount); // no such character
    EXPECT_EQ(4, m.prefs().getInt("Character"));
    EXPECT_TRUE(m.logContains("CharacterSelection: selection of unknown character 6"));
}

// The character chosen in the menu is the one that flies when the level starts, each with its own art.
TEST(CharacterSelection, TheLevelsAvatarWearsTheChosenCharacter) {
    std::set<std::string> sprites;
    for (int i = 0; i < quorzy::scenes::kCharacterCount; ++i) {
        SCOPED_TRACE(i);
        Backend backend;
        MenuFixture m(backend.server.url("/"), {}, [i](engine::Engine& e) {
            e.prefs().setInt("totalpeanuts", 5);
            // Character 0 needs no unlock flag; the others do before their select button works.
            if (i > 0) e.prefs().setInt(n("Character", i), 1);
        });
        openPanel(m);
        m.click(n("SelectCharacter", i, "Button"));
        m.click("CharactersBackButton");
        m.click("FreePlayButton");
        m.click("SpaceButton");
        // The level must be loaded and its avatar built before Body is looked up.
        m.frames(2);
        ASSERT_EQ("2-Space_Level", m.engine().scenes().activeName());
        const engine::Object* body = m.engine().world().find("Body");
        ASSERT_NE(body, nullptr);
        const std::string sprite = body->getComponent<engine::SpriteRenderer>()->sprite;
        EXPECT_EQ(quorzy::scenes::kCharacters[static_cast<std::size_t>(i)].sprite, sprite);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(QUORZY_SOURCE_ASSETS) / "sprites" /
                                                     (sprite + ".svg")));
        // A set drops repeats, so two characters sharing a sprite would leave it smaller than the
        // character count.
        sprites.insert(sprite);
    }
    EXPECT_EQ(static_cast<std::size_t>(quorzy::scenes::kCharacterCount), sprites.size())
        << "each character has its own art";
}

} // namespace
