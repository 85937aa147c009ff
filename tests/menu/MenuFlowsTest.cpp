// The main menu scene against a real loopback server with canned replies: what each login, registration
// and session answer shows and saves, the Play & Earn entry, the modes and the version check.
#include "engine/platform/Application.h"
#include "engine/time/Time.h"
#include "game/GameStateManager.h"
#include "net/NetworkAPImanager.h"
#include "tests/menu/MenuFixture.h"
#include "tests/net/RecordingServer.h"

#include <gtest/gtest.h>

namespace {

using menu_test::MenuFixture;
using net_test::CannedReply;
using net_test::RecordingServer;

// No other text in these tests contains this string, so finding it in the log or in the dumped
// preferences means the password itself got there.
constexpr const char* kPassword = "pw-never-logged-77";

const char* kLoginPath = "/api/game/login";

// The JSON is cut at isNewUser so that a bare true or false goes in, a JSON boolean and not a
// string. The 7 peanuts matter later: the reward test expects 107, which is 100 more.
std::string loginReply(bool newUser) {
    return std::string(R"({"data":{"token":"tok-1","user":{"username":"ann","isNewUser":)") +
           (newUser ? "true" : "false") + R"(,"data":{"totalpeanuts":7}}}})";
}

// Compares the whole request target, so the same path with a query string would not count. It sees
// what has reached the server so far: settle the menu first, or a request still on its way is
// missed.
int requestsTo(const RecordingServer& server, const std::string& path) {
    int n = 0;
    for (const auto& r : server.seen()) n += r.target == path;
    return n;
}

// Takes four frames, one for each step, and returns with the answer still outstanding, so callers
// settle before they check results. The two button names differ only in case: LogInButton opens
// the form (or the profile once logged in), LoginButton sends it.
void logIn(MenuFixture& m) {
    m.click("LogInButton");
    m.type("EmailInput", "ann@example.com");
    m.type("PasswordInput", kPassword);
    m.click("LoginButton");
}

// The replies pair up to show what decides the outcome. Both 200 answers carry the same token, and
// isNewUser alone picks the reward panel. Both 401 answers fail, and alreadyHaveSession alone
// picks between the active session panel and the form staying open. Garbage with status 200 must
// count as a failed login, just like a 500.
TEST(MenuAccount, EachLoginAnswerShowsItsPanelAndSavesItsKeys) {
    const struct {
        const char* name;
        CannedReply reply;
        const char* panel; // shown afterwards
        const char* loggedIn;
        const char* token;
    } cases[] = {
        {"an old account", {200, loginReply(false)}, "LoadingPanel", "yes", "tok-1"},
        {"a new account", {200, loginReply(true)}, "NewUserRewardPanel", "yes", "tok-1"},
        {"signed in elsewhere",
         {401, R"({"errors":[{"msg":"already signed in"}],"data":{"alreadyHaveSession":true}})"},
         "AlreadyActiveSessionPanel",
         "",
         ""},
        {"a wrong password",
         {401, R"({"errors":[{"msg":"wrong password"}],"data":{"alreadyHaveSession":false}})"},
         "LoginPanel",
         "",
         ""},
        {"garbage", {200, "<html>oops"}, "LoginPanel", "", ""},
        {"a server fault", {500, "Internal Server Error", "text/plain"}, "LoginPanel", "", ""},
    };
    // Each case gets its own server and menu, so the request count starts at zero and no panel is
    // left open from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingServer server;
        server.reply({200, "[]"});
        server.replyAt(kLoginPath, c.reply);
        server.replyAt("/api/get-NFTs", {200, R"({"foundAnyNFT":false})"});
        MenuFixture m(server.url("/"));
        logIn(m);
        m.click("LoginButton"); // a second press while the first is under way sends nothing more
        ASSERT_TRUE(m.settle());
        EXPECT_EQ(1, requestsTo(server, kLoginPath));
        // This has to come before the wait below: for an old account the expected panel is the
        // loading overlay itself, which is gone 2.1 s later.
        EXPECT_TRUE(m.shown(c.panel));
        EXPECT_EQ(c.loggedIn, m.prefs().getString("loggedin"));
        EXPECT_EQ(c.token, m.secrets().get("Token"));
        // The e-mail and password are expected even after a refused login. They go to different
        // places: the password to the credential store, the e-mail to the plain preferences.
        EXPECT_EQ(kPassword, m.secrets().get("password"));
        EXPECT_EQ("ann@example.com", m.prefs().getString("email"));
        EXPECT_FALSE(m.logContains(kPassword));
        // Searching the dump of all values covers every key, not just the ones this test knows.
        // The password has only letters, digits and hyphens, so JSON escaping could not hide it.
        EXPECT_EQ(std::string::npos, m.prefs().values().dump().find(kPassword));
        m.wait(2.1);
        EXPECT_FALSE(m.shown("LoadingPanel")) << "the loading overlay never stays up";
    }
}

// Typed text names no field here and lands wherever the focus is, so the test depends on the focus
// order. Each call is a frame of its own, which lets a Tab move the focus before the next text
// arrives.
TEST(MenuAccount, TheKeyboardAloneLogsIn) {
    using engine::Key;
    RecordingServer server;
    server.reply({200, "[]"});
    server.replyAt(kLoginPath, {200, loginReply(false)});
    MenuFixture m(server.url("/"));
    m.keys({Key::Tab});   // the first button: Account
    m.keys({Key::Enter}); // opens the login form with the e-mail field focused
    EXPECT_TRUE(m.shown("LoginPanel"));
    m.keys({}, "ann@example.com");
    m.keys({Key::Tab});
    m.keys({}, kPassword);
    m.keys({Key::Enter}); // sends the form
    ASSERT_TRUE(m.settle());
    // Kept as one local copy, so that begin, end and the found iterator all belong to the same
    // container.
    const auto seen = server.seen();
    const auto login = std::find_if(seen.begin(), seen.end(), [](const auto& r) { return r.target == kLoginPath; });
    // An assert and not an expect, because the next line dereferences the iterator.
    ASSERT_NE(login, seen.end());
    // The closing quote right after the address also shows that the password, typed after the Tab,
    // did not end up in the e-mail field.
    EXPECT_NE(std::string::npos, login->body.find(R"("email":"ann@example.com")")) << login->body;
    EXPECT_EQ("yes", m.prefs().getString("loggedin"));
    EXPECT_FALSE(m.shown("LoginPanel"));
}

// In the last two cases the form itself refuses the input, so their reply is left empty and no
// request may go out: one has no password, the other a domain without a dot. An empty panel name
// means that no message is expected.
TEST(MenuAccount, RegistrationChecksTheFormThenShowsTheServersAnswer) {
    const struct {
        const char* name;
        const char *email, *password, *user;
        CannedReply reply;
        bool sent;
        const char* panel;
        const char* message;
    } cases[] = {
        {"accepted", "bo@example.com", "pw", "bo", {200, R"({"success":true})"}, true, "", ""},
        {"refused",
         "bo@example.com",
         "pw",
         "bo",
         {400, R"({"errors":[{"msg":"Email already exists"}]})"},
         true,
         "TryAgainPanel",
         "Email already exists"},
        {"an empty field",
         "bo@example.com",
         "",
         "bo",
         {},
         false,
         "TryAgainPanel",
         "All values are required to create account"},
        {"a bad e-mail", "bo@example", "pw", "bo", {}, false, "TryAgainPanel", "please enter valid email address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingServer server;
        server.reply({200, "[]"});
        server.replyAt("/api/game/register", c.reply);
        MenuFixture m(server.url("/"));
        m.click("LogInButton");
        m.click("SignUpButton");
        m.type("RegisterEmailInput", c.email);
        m.type("RegisterPasswordInput", c.password);
        m.type("UserNameInput", c.user);
        m.click("RegisterButton");
        // A second press must not register twice: the count below stays at one for a form that was
        // sent and at zero for one that was refused locally.
        m.click("RegisterButton");
        ASSERT_TRUE(m.settle());
        EXPECT_EQ(c.sent ? 1 : 0, requestsTo(server, "/api/game/register"));
        EXPECT_EQ(c.sent, !m.shown("RegisterationPanel")) << "the server's answer closes the form";
        if (*c.panel) {
            EXPECT_TRUE(m.shown(c.panel));
            EXPECT_EQ(c.message, m.text("TryAgainPanelMessage"));
        }
        // Holds for the accepted case too: registering does not log the player in.
        EXPECT_EQ("", m.prefs().getString("loggedin"));
    }
}

TEST(MenuAccount, ASavedLoginChecksItsTokenWithoutSendingThePassword) {
    const struct {
        const char* name;
        CannedReply auth;
        const char* loggedIn;
        bool activeSessionPanel;
    } cases[] = {
        {"valid", {200, R"({"success":true})"}, "yes", false},
        {"refused", {401, R"({"success":false,"errors":{"msg":"session ended"}})"}, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingServer server;
        server.reply({200, "[]"});
        server.replyAt("/api/game/auth", c.auth);
        // The fixture runs this hook before it loads the scene, so the menu finds the saved login
        // when it starts. Setting the keys after construction would be too late for the check at
        // startup.
        MenuFixture m(server.url("/"), {}, [](engine::Engine& e) {
            e.prefs().setString("loggedin", "yes");
            e.prefs().setString("email", "ann@example.com");
            e.credentials().set("Token", "saved-token");
            e.credentials().set("password", kPassword);
        });
        EXPECT_TRUE(m.shown("LoadingPanel"));
        // Read before settling, while the overlay is still up and turning. Thirty frames later the
        // angle must be exactly 30 lower.
        const float turned = m.menu().loadingImage->localRotation;
        m.frames(30);
        EXPECT_FLOAT_EQ(turned - 30, m.menu().loadingImage->localRotation) << "a degree a frame, clockwise";
        ASSERT_TRUE(m.settle());
        // The saved password is there, yet only the token check may go out: no login request and a
        // single auth request.
        EXPECT_EQ(0, requestsTo(server, kLoginPath));
        ASSERT_EQ(1, requestsTo(server, "/api/game/auth"));
        EXPECT_EQ("ann@example.com", m.menu().emailInput->text());
        // A refused token also ends the saved login, so the next start does not try it again.
        EXPECT_EQ(c.loggedIn, m.prefs().getString("loggedin"));
        EXPECT_EQ(c.activeSessionPanel, m.shown("AlreadyActiveSessionPanel"));
    }
}

TEST(MenuAccount, WithTheBackendDownTheFormsShowTheErrorPanelAndStayUsable) {
    MenuFixture m("http://127.0.0.1:" + std::to_string(net_test::refusingPort()) + "/");
    logIn(m);
    ASSERT_TRUE(m.settle());
    EXPECT_TRUE(m.shown("ErrorPanel"));
    // Closed first, so that the panel seen after the second press comes from a new failure and is
    // not left over from the first.
    m.click("ErrorCloseButton");
    m.click("LoginButton"); // pressing again tries again
    ASSERT_TRUE(m.settle());
    EXPECT_TRUE(m.shown("ErrorPanel"));
    m.wait(2.1);
    EXPECT_FALSE(m.shown("LoadingPanel"));
    EXPECT_FALSE(m.shown("InternetLoadingPanel"));
}

// Unlike a refused connection, this request stays open until the client's total timeout ends it.
// The checks before settle cover the time in between, those after it the outcome.
TEST(MenuAccount, ABackendThatNeverAnswersLeavesTheMenuUsableAndEndsInTheErrorPanel) {
    net_test::SilentListener silent;
    engine::CurlWebSettings web;
    web.totalTimeoutMs = 1500; // the game's own limit is longer; the road is the same
    MenuFixture m("http://127.0.0.1:" + std::to_string(silent.port()) + "/", {}, {}, web);
    logIn(m);
    m.wait(0.5);
    EXPECT_TRUE(m.shown("InternetLoadingPanel"));
    m.click("LoginCloseButton"); // the menu answers while the check waits
    EXPECT_FALSE(m.shown("LoginPanel"));
    m.click("DashboardButton");
    EXPECT_TRUE(m.shown("DashboardPanel"));
    ASSERT_TRUE(m.settle());
    EXPECT_TRUE(m.shown("ErrorPanel"));
    EXPECT_FALSE(m.shown("InternetLoadingPanel"));
    EXPECT_FALSE(m.shown("LoadingPanel"));
}

// Calls the button handlers directly, without clicks. Each value is first set to something other
// than the expected one, so a handler that does nothing fails the test.
TEST(MenuRuns, TheRunButtonsResetWhatTheyShould) {
    MenuFixture m("http://127.0.0.1:" + std::to_string(net_test::refusingPort()) + "/", {}, [](engine::Engine& e) {
        e.prefs().setInt("MyScore", 900);
        e.prefs().setString("continueoption", "no");
    });
    // GameState is static and outlives the fixture, so an earlier test could have left it at Intro
    // already.
    quorzy::GameStateManager::GameState = quorzy::GameState::Dead;
    m.menu().On_Tap_Btn();
    EXPECT_EQ(quorzy::GameState::Intro, quorzy::GameStateManager::GameState);
    m.menu().On_ClickReStartBtn();
    EXPECT_EQ(0, m.prefs().getInt("MyScore"));
    EXPECT_EQ("yes", m.prefs().getString("continueoption"));
    // Stands for a paused game. Going home must set time running again, or the menu would load
    // frozen.
    m.engine().time().timeScale = 0;
    m.menu().On_ClickHomeBtn();
    m.wait(0.1);
    EXPECT_EQ(1, m.engine().time().timeScale);
    EXPECT_EQ(0, m.engine().scenes().activeIndex());
    // menu() reads Instance on each call, so this stays right if the scene load replaced the
    // script. LoggedIn(false) stores "no" and keeps the key, while logging out removes it.
    m.menu().LoggedIn(false);
    EXPECT_EQ("no", m.prefs().getString("loggedin"));
    EXPECT_FALSE(m.interactable("LeaderBoardButton"));
    m.menu().LoggedIn(true);
    EXPECT_EQ("yes", m.prefs().getString("loggedin"));
    EXPECT_TRUE(m.interactable("LeaderBoardButton"));
}

TEST(MenuAccount, ProfileLogOutAndTheNewUserReward) {
    RecordingServer server;
    server.reply({200, "[]"});
    server.replyAt(kLoginPath, {200, loginReply(true)});
    server.replyAt("/api/get-NFTs", {200, R"({"foundAnyNFT":false})"});
    server.replyAt("/api/game/logout", {200, R"({"success":true})"});
    MenuFixture m(server.url("/"));
    logIn(m);
    ASSERT_TRUE(m.settle());
    m.click("NewUserRewardButton");
    // The 7 peanuts from the login reply plus 100 make 107.
    EXPECT_EQ(107, m.prefs().getInt("totalpeanuts"));
    EXPECT_FALSE(m.shown("NewUserRewardPanel"));
    m.wait(2.1);
    m.click("LogInButton");
    EXPECT_TRUE(m.shown("ProfilePanel"));
    EXPECT_EQ("Name : ann", m.text("UserNameText"));
    m.click("LogOutButton");
    ASSERT_TRUE(m.settle());
    EXPECT_FALSE(m.shown("ProfilePanel"));
    EXPECT_FALSE(m.shown("LoadingPanel"));
    // The keys must be gone, not just blank, so hasKey is asked and not getString.
    for (const char* key : {"loggedin", "email", "UserName"}) EXPECT_FALSE(m.prefs().hasKey(key)) << key;
    EXPECT_EQ("", m.secrets().get("Token"));
    EXPECT_EQ("", m.secrets().get("password"));
}

TEST(MenuAccount, DeletingTheAccountAsksFirstThenForgetsTheLogin) {
    RecordingServer server;
    server.reply({200, "[]"});
    server.replyAt("/api/game/auth", {200, R"({"success":true})"});
    server.replyAt("/api/game/delete-acc", {200, R"({"success":true})"});
    MenuFixture m(server.url("/"), {}, [](engine::Engine& e) {
        e.prefs().setString("loggedin", "yes");
        e.prefs().setString("UserName", "ann");
        e.credentials().set("Token", "tok");
        e.credentials().set("password", kPassword);
    });
    ASSERT_TRUE(m.settle());
    m.wait(2.1);
    m.click("LogInButton");
    m.click("DeleteAccountButton");
    // Settling before the count gives a request sent too early time to arrive; without it the zero
    // below would prove little.
    ASSERT_TRUE(m.settle());
    EXPECT_TRUE(m.shown("DeleteAccountPanel"));
    EXPECT_EQ(0, requestsTo(server, "/api/game/delete-acc"));
    m.click("DeleteAccountConfirmButton");
    ASSERT_TRUE(m.settle());
    EXPECT_EQ(1, requestsTo(server, "/api/game/delete-acc"));
    EXPECT_FALSE(m.shown("ProfilePanel"));
    EXPECT_FALSE(m.prefs().hasKey("loggedin"));
    EXPECT_EQ("", m.secrets().get("password"));
}

// Only the JSON boolean true counts as owning an NFT; the string "true" is treated like false. An
// error answer leads to the web login panel, the same one a logged-out player gets without any
// request.
TEST(MenuPlayAndEarn, TheButtonAsksForAnNFTAndStartsTheLevelForAnOwner) {
    const struct {
        const char* name;
        bool loggedIn;
        CannedReply nft;
        const char* panel;
        bool level;
    } cases[] = {
        {"logged out", false, {}, "WebLoginPanel", false},
        {"an owner", true, {200, R"({"foundAnyNFT":true})"}, "", true},
        {"no NFT", true, {200, R"({"foundAnyNFT":false})"}, "NoNFTPanel", false},
        {"the string true", true, {200, R"({"foundAnyNFT":"true"})"}, "NoNFTPanel", false},
        {"an error", true, {401, R"({"success":false})"}, "WebLoginPanel", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingServer server;
        server.reply({200, "[]"});
        server.replyAt("/api/get-NFTs", c.nft);
        server.replyAt("/api/game/auth", {200, R"({"success":true})"});
        // Capturing the case by reference is fine, since the hook runs inside the fixture's
        // constructor. MegaCount starts at 3 so that the 0 expected for an owner shows a real
        // reset.
        MenuFixture m(server.url("/"), {}, [&c](engine::Engine& e) {
            e.prefs().setInt("MegaCount", 3);
            if (!c.loggedIn) return;
            e.prefs().setString("loggedin", "yes");
            e.credentials().set("Token", "tok");
        });
        ASSERT_TRUE(m.settle());
        m.click("PlayEarnButton");
        m.click("PlayEarnButton");
        ASSERT_TRUE(m.settle());
        EXPECT_EQ("play&earn", m.prefs().getString("mode"));
        EXPECT_EQ(c.loggedIn ? 1 : 0, requestsTo(server, "/api/get-NFTs"));
        EXPECT_EQ(c.level ? 1 : 0, m.engine().scenes().activeIndex());
        if (c.level) {
            EXPECT_EQ(0, m.prefs().getInt("MegaCount"));
            // Once the level is the active scene, the menu panels and buttons checked below no
            // longer apply.
            continue;
        }
        EXPECT_TRUE(m.shown(c.panel));
        EXPECT_TRUE(m.interactable("PlayEarnButton"));
    }
}

// Free play stays in the menu scene (index 0) and asks for a world, while mega mode goes straight
// to the level at index 1. Both must clear the old run first. The backend refuses connections, so
// neither may depend on it.
TEST(MenuModes, ModeButtonsResetTheRunAndStartTheirLevel) {
    const struct {
        const char* button;
        const char* mode;
        int scene;
        const char* panel;
    } cases[] = {
        {"FreePlayButton", "freemode", 0, "WorldPanel"},
        {"MegaButton", "megamode", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        MenuFixture m("http://127.0.0.1:" + std::to_string(net_test::refusingPort()) + "/", {}, [](engine::Engine& e) {
            e.prefs().setInt("MyScore", 900);
            e.prefs().setInt("MegaCount", 2);
            e.prefs().setString("continueoption", "no");
        });
        m.click(c.button);
        // Seven frames (0.1 * 60 + 1), enough for a requested scene load to take effect.
        m.wait(0.1);
        EXPECT_EQ(c.mode, m.prefs().getString("mode"));
        EXPECT_EQ(0, m.prefs().getInt("MyScore"));
        EXPECT_EQ(0, m.prefs().getInt("MegaCount"));
        EXPECT_EQ("yes", m.prefs().getString("continueoption"));
        EXPECT_EQ(c.scene, m.engine().scenes().activeIndex());
        if (*c.panel) {
            EXPECT_TRUE(m.shown(c.panel));
        }
    }
    // The second step of free play: the chosen world decides the level, and starting it must take
    // the game state from Dead back to Intro.
    MenuFixture m("http://127.0.0.1:" + std::to_string(net_test::refusingPort()) + "/");
    quorzy::GameStateManager::GameState = quorzy::GameState::Dead;
    m.click("FreePlayButton");
    m.click("BeachButton");
    m.wait(0.1);
    EXPECT_EQ("3-Beach_Level", m.engine().scenes().activeName());
    EXPECT_EQ(quorzy::GameState::Intro, quorzy::GameStateManager::GameState);
}

// The engine runs as version 0.0.0, so 99.0.0 is newer. "0.x" gives no order: the first parts are
// equal and x is not a number. An answer without a usable version must neither block the player
// nor mark the build as new.
TEST(MenuVersion, ANewerLatestVersionShowsTheUpdatePanelAboveTheLoadingOverlay) {
    const struct {
        const char* name;
        CannedReply reply;
        bool panel, newBuild;
    } cases[] = {
        {"newer", {200, R"({"version":"99.0.0"})"}, true, false},
        {"the same", {200, R"({"version":"0.0.0"})"}, false, true},
        {"no version", {200, R"({"other":1})"}, false, false},
        {"not a version", {200, R"({"version":"0.x"})"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingServer server;
        server.reply({200, "[]"});
        server.replyAt("/api/version/get", c.reply);
        server.replyAt("/api/game/auth", {200, "{}"});
        // The saved login brings up the loading overlay at the start, which the test needs to see
        // whether it stays.
        MenuFixture m(server.url("/"), {}, [](engine::Engine& e) { e.prefs().setString("loggedin", "yes"); });
        ASSERT_TRUE(m.settle());
        m.wait(2.1);
        EXPECT_EQ(c.panel, m.shown("UpdateRequiredPanel"));
        // With an update required the overlay stays past its usual 2 s, behind the panel; in the
        // other cases it must be gone by now.
        EXPECT_EQ(c.panel, m.shown("LoadingPanel"));
        EXPECT_EQ(c.newBuild, quorzy::NetworkAPImanager::instance->isNewBuild);
        EXPECT_EQ("v" + m.engine().app().version(), m.text("VersionText"));
        if (!c.panel) continue;
        m.click("UpdateButton");
        // The fixture's link opener writes to the log, so no browser starts and the log line shows
        // what would have been opened.
        EXPECT_TRUE(m.logged("Open link: https://quorzy-mellox.example/download"));
    }
}

} // namespace
