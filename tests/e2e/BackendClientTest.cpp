// The game's backend client against the real quorzy-backend binary, started as a child process on a free
// loopback port with a fresh data folder: one account's whole life, step by step, through a headless
// engine with the desktop web client and an in-memory credential store.
#include "engine/core/Log.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/MemoryCredentialStore.h"
#include "engine/platform/Preferences.h"
#include "net/MainMenuAccess.h"
#include "net/NetworkAPImanager.h"
#include "tests/e2e/BackendProcess.h"
#include "tests/net/NetFixture.h"
#include "tests/net/RecordingMenu.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace quorzy;
using net_test::RecordingMenu;
using nlohmann::json;
using Strings = std::vector<std::string>;

using e2e_test::Backend;

bool logged(const engine::Log& log, const std::string& line) {
    // Matches a whole line, not a part of one. This test never clears the log, so a line written
    // in an earlier step can satisfy a later check.
    return std::find(log.lines().begin(), log.lines().end(), line) != log.lines().end();
}

constexpr const char* kEmail = "ann@example.com";
constexpr const char* kPassword = "correct-horse-42";

TEST(E2EBackendClient, AnAccountsLifeAgainstTheRealServer) {
    testing_support::TempDir dir;
    net_test::NetEngine e;
    // This has to come before the reference to credentials() is taken below, which would otherwise
    // refer to the store being replaced.
    e->setCredentials(std::make_unique<engine::MemoryCredentialStore>());
    Backend backend(dir.path());
    ASSERT_TRUE(backend.waitUntilHealthy(e)) << backend.log();

    // The server URL is a global shared with other tests in this binary, so its old value is kept
    // and put back at the end.
    const std::string previousURL = net::serverURL;
    net::serverURL = backend.url(); // ends in "/", so every path goes out as "//api/..."
    RecordingMenu menu;
    engine::Preferences& prefs = e->prefs();
    engine::CredentialStore& secrets = e->credentials();
    // Must be set before the first login, which compares it with the account's total on the
    // server.
    prefs.setInt("totalpeanuts", 150); // collected before the account existed
    auto& api = e->world().create("NetworkAPImanager").addComponent<NetworkAPImanager>();
    e->world().wakePending();

    Strings calls;
    std::string text; // the reply handed to the last OnDone(reply text)
    auto done = [&] { calls.push_back("OnDone"); };
    auto error = [&] { calls.push_back("OnError"); };
    auto doneText = [&](const std::string& reply) {
        calls.push_back("OnDone(text)");
        text = reply;
    };
    // Starts one step, runs frames until nothing is in flight (including requests a reply handler sent),
    // and returns the callbacks and the menu changes it caused.
    auto step = [&](const std::function<void()>& start) {
        // Both records are cleared first, so the result holds only what this step caused.
        calls.clear();
        menu.calls.clear();
        start();
        // One settle() may not be enough, because a reply handler can send a follow-up request, as
        // a login does when it posts peanuts. The loop ends only when no request is in flight.
        do EXPECT_TRUE(e.settle()) << "a request hung";
        while (e.web().inFlight() > 0);
        // Callbacks come first and menu changes after them, whatever order they happened in. An
        // expected list such as OnError followed by a panel therefore says nothing about which
        // came first.
        Strings seen = calls;
        seen.insert(seen.end(), menu.calls.begin(), menu.calls.end());
        return seen;
    };
    // What the menu's login success handler saves.
    auto saveLogin = [&] {
        // Records OnDone like the plain callback, so steps using either one expect the same list.
        // The name and token are read from api here, so the client must have set both before it
        // calls back.
        done();
        prefs.setString("loggedin", "yes");
        prefs.setString("email", kEmail);
        prefs.setString("UserName", api.Username);
        secrets.set("password", kPassword);
        secrets.set("Token", api.MyToken);
    };
    // Parsing with exceptions off turns bad text into a discarded value, which then fails the
    // is_array() checks below instead of throwing.
    auto board = [&] { return json::parse(text, nullptr, false); };

    {
        SCOPED_TRACE("version check");
        EXPECT_EQ(step([&] { api.GetVersionAPI(doneText, error); }), Strings{"OnDone(text)"});
        EXPECT_EQ(board().value("version", ""), "1.8.5") << text;
    }
    {
        SCOPED_TRACE("register");
        EXPECT_EQ(step([&] { api.register_(kEmail, kPassword, "ann"); }), Strings{"hide RegisterationPanel"});
    }
    {
        SCOPED_TRACE("registering the same account again shows the server's message");
        const Strings seen = step([&] { api.register_(kEmail, kPassword, "ann"); });
        // The entries are indexed below, so a wrong count has to stop the test here.
        ASSERT_EQ(seen.size(), 3u) << testing::PrintToString(seen);
        // The wording of the server's message is left open: the text only has to be non-empty, and
        // the next check makes sure it is the loginFailedText entry.
        EXPECT_NE(seen[0], "loginFailedText=");
        EXPECT_EQ(seen[0].rfind("loginFailedText=", 0), 0u);
        EXPECT_EQ((Strings{seen[1], seen[2]}), (Strings{"show TryAgainPanel", "hide RegisterationPanel"}));
    }
    std::string firstToken;
    {
        SCOPED_TRACE("log in: the local peanuts outnumber the new account's and are posted");
        // The new account has 0 peanuts and the local total is 150, so the local total stays and
        // is posted to the server. The two log lines checked below show both halves of that
        // exchange.
        EXPECT_EQ(step([&] { api.Login(kEmail, kPassword, saveLogin, error); }), Strings{"OnDone"});
        // Kept for later: to show that a refused login leaves the token alone, that the next
        // session gets another one, and that the log never contains it.
        firstToken = api.MyToken;
        EXPECT_FALSE(firstToken.empty());
        EXPECT_EQ(api.Username, "ann");
        EXPECT_TRUE(api.newUser);
        EXPECT_EQ(secrets.get("Token"), firstToken);
        EXPECT_EQ(prefs.getString("UserName"), "ann");
        EXPECT_EQ(prefs.getInt("totalpeanuts"), 150);
        EXPECT_TRUE(logged(e->log(), "0 peanuts get from DB"));
        EXPECT_TRUE(logged(e->log(), "150 totalpeanuts send in API"));
    }
    {
        SCOPED_TRACE("a second login while the session lasts is refused");
        // Uses done instead of saveLogin, so nothing here rewrites the stored login, and an
        // unchanged token shows that the refusal itself left it alone.
        EXPECT_EQ(step([&] { api.Login(kEmail, kPassword, done, error); }),
                  (Strings{"OnError", "show alreadyActiveSessionPanel"}));
        EXPECT_TRUE(logged(e->log(), "True"));
        EXPECT_EQ(api.MyToken, firstToken);
        EXPECT_EQ(secrets.get("Token"), firstToken);
    }
    {
        SCOPED_TRACE("the saved token is valid");
        EXPECT_EQ(step([&] { api.Auth(done, error); }), Strings{"OnDone"});
    }
    {
        SCOPED_TRACE("MEGA scores: the board keeps the highest");
        EXPECT_EQ(step([&] { api.UpdateScore(1200, done, error); }), Strings{"OnDone"});
        // A lower score is still accepted with OnDone; it just doesn't replace 1200 on the board.
        EXPECT_EQ(step([&] { api.UpdateScore(800, done, error); }), Strings{"OnDone"});
        EXPECT_EQ(step([&] { api.GetLeaderboard(doneText, error); }), Strings{"OnDone(text)"});
        const json rows = board();
        ASSERT_TRUE(rows.is_array() && !rows.empty()) << text;
        // The defaults "" and -1 can't equal the expected values, so a missing field fails the
        // check.
        EXPECT_EQ(rows[0].value("name", ""), "ann") << text;
        EXPECT_EQ(rows[0].value("highest_score", -1), 1200) << text;
    }
    {
        SCOPED_TRACE("Quorzy scores: the board keeps the highest");
        // The order 30, 45, 20 covers both directions: 45 must replace 30, and 20 must not replace
        // 45. A board keeping the first or the last score would show 30 or 20.
        EXPECT_EQ(step([&] { api.UpdateScoreQuorzy(30, done, error); }), Strings{"OnDone"});
        EXPECT_EQ(step([&] { api.UpdateScoreQuorzy(45, done, error); }), Strings{"OnDone"});
        EXPECT_EQ(step([&] { api.UpdateScoreQuorzy(20, done, error); }), Strings{"OnDone"});
        EXPECT_EQ(step([&] { api.GetLeaderboardQuorzy(doneText, error); }), Strings{"OnDone(text)"});
        const json rows = board();
        ASSERT_TRUE(rows.is_array() && !rows.empty()) << text;
        EXPECT_EQ(rows[0].value("name", ""), "ann") << text;
        EXPECT_EQ(rows[0].value("username", ""), "ann") << text;
        EXPECT_EQ(rows[0].value("highest_score_quorzy", -1), 45) << text;
    }
    {
        SCOPED_TRACE("peanut total");
        // UpdateData takes no callbacks, so the log line is what shows the post here; the login
        // after the log out checks that 275 reached the server.
        step([&] { api.UpdateData("totalpeanuts", 275); });
        EXPECT_TRUE(logged(e->log(), "275 totalpeanuts send in API"));
    }
    {
        SCOPED_TRACE("no NFT until the operator grants one");
        EXPECT_EQ(step([&] { api.GetNFT(done, error); }), (Strings{"OnDone", "FoundNFT=False"}));
        // The grant runs as a separate process on the same data folder while the server is up, and
        // 0 is its exit code. The next GetNFT must see it without a restart.
        EXPECT_EQ(backend.grantNft(kEmail), 0) << backend.log();
        EXPECT_EQ(step([&] { api.GetNFT(done, error); }), (Strings{"OnDone", "FoundNFT=True"}));
    }
    {
        SCOPED_TRACE("log out");
        EXPECT_EQ(step([&] { api.LogOut(done, error); }), (Strings{"OnDone", "OnLogOut"}));
    }
    {
        SCOPED_TRACE("the ended session's token no longer passes, and the client forgets the login");
        // This refusal clears the token and the login marks but keeps the email and password. The
        // log out before it doesn't check the stored values, so they are checked only after Auth.
        EXPECT_EQ(step([&] { api.Auth(done, error); }), (Strings{"OnError", "show alreadyActiveSessionPanel"}));
        EXPECT_EQ(secrets.get("Token"), "");
        EXPECT_FALSE(prefs.hasKey("loggedin"));
        EXPECT_FALSE(prefs.hasKey("UserName"));
        EXPECT_EQ(prefs.getString("email"), kEmail);
        EXPECT_EQ(secrets.get("password"), kPassword);
    }
    {
        SCOPED_TRACE("logging in again brings back the posted peanut total");
        // With the local total at 0, the 275 expected below can only have come from the server.
        prefs.setInt("totalpeanuts", 0);
        EXPECT_EQ(step([&] { api.Login(kEmail, kPassword, saveLogin, error); }), Strings{"OnDone"});
        EXPECT_FALSE(api.newUser);
        EXPECT_NE(api.MyToken, firstToken);
        EXPECT_EQ(secrets.get("Token"), api.MyToken);
        EXPECT_EQ(prefs.getInt("totalpeanuts"), 275);
    }
    {
        SCOPED_TRACE("a passing fault of the server on auth keeps the login");
        // Without its sessions table the server can't look up the token. The client must treat
        // that as a failure, not a refusal: OnError comes without the panel, and the token and
        // login stay. Once the table is back, the same token passes again.
        ASSERT_TRUE(backend.runSql("ALTER TABLE sessions RENAME TO sessions_away"));
        EXPECT_EQ(step([&] { api.Auth(done, error); }), Strings{"OnError"});
        EXPECT_EQ(secrets.get("Token"), api.MyToken);
        EXPECT_TRUE(prefs.hasKey("loggedin"));
        ASSERT_TRUE(backend.runSql("ALTER TABLE sessions_away RENAME TO sessions"));
        EXPECT_EQ(step([&] { api.Auth(done, error); }), Strings{"OnDone"});
    }
    {
        SCOPED_TRACE("forgot password: a reset mail is on its way");
        EXPECT_EQ(step([&] { api.ForgotPass(kEmail); }), Strings{"forgotPassText=Check your email"});
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30); // a hang guard
        // The data folder is new and no earlier step asks for a mail, so any entry here belongs to
        // this request. The folder may not exist yet, so that is checked before is_empty(), which
        // would throw on a missing path.
        while (!std::filesystem::exists(backend.mailDir()) || std::filesystem::is_empty(backend.mailDir())) {
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "no reset mail";
            ::usleep(10'000);
        }
    }
    // Saved before later logins replace it, so the log scan at the end can search for this token
    // too.
    const std::string beforeLogOutAll = api.MyToken;
    {
        SCOPED_TRACE("log out on every device: the session's token no longer passes");
        EXPECT_EQ(step([&] { api.LogOutAllSession(kEmail, kPassword, done, error); }), (Strings{"OnDone", "OnLogOut"}));
        EXPECT_EQ(step([&] { api.Auth(done, error); }), (Strings{"OnError", "show alreadyActiveSessionPanel"}));
        EXPECT_EQ(secrets.get("Token"), "");
    }
    {
        SCOPED_TRACE("delete the account: the saved login goes with it");
        // The log out on every device ended the session, so deleting the account needs a new login
        // first.
        EXPECT_EQ(step([&] { api.Login(kEmail, kPassword, saveLogin, error); }), Strings{"OnDone"});
        EXPECT_EQ(step([&] { api.DeletAccount(done, error); }), Strings{"OnDone"});
        for (const char* key : {"loggedin", "email", "UserName"}) EXPECT_FALSE(prefs.hasKey(key)) << key;
        EXPECT_EQ(secrets.get("Token"), "");
        EXPECT_EQ(secrets.get("password"), "");
        EXPECT_EQ(step([&] { api.Login(kEmail, kPassword, done, error); }), Strings{"OnError"})
            << "the account is gone";
    }
    {
        SCOPED_TRACE("the short form of delete-account removes the account and the saved token");
        // Registering the same email succeeds without the failure text seen earlier, which also
        // shows that the deletion freed it.
        EXPECT_EQ(step([&] { api.register_(kEmail, kPassword, "ann"); }), Strings{"hide RegisterationPanel"});
        EXPECT_EQ(step([&] { api.Login(kEmail, kPassword, saveLogin, error); }), Strings{"OnDone"});
        // This form reports nothing, so an empty list is expected; the cleared token and the
        // failed login below show that it worked.
        EXPECT_TRUE(step([&] { api.deleteAccount(); }).empty());
        EXPECT_EQ(secrets.get("Token"), "");
        EXPECT_EQ(step([&] { api.Login(kEmail, kPassword, done, error); }), Strings{"OnError"})
            << "the account is gone";
    }
    // Scans the whole run for the password and three session tokens, which must never be logged.
    // find() with an empty string matches every line, so api.MyToken must still hold a token at
    // this point.
    for (const std::string& line : e->log().lines()) {
        EXPECT_EQ(line.find(beforeLogOutAll), std::string::npos) << line;
        EXPECT_EQ(line.find(firstToken), std::string::npos) << line;
        EXPECT_EQ(line.find(api.MyToken), std::string::npos) << line;
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    }

    // Stopping by SIGTERM must end in exit code 0. terminate() also clears the process id, so the
    // destructor has nothing left to kill.
    EXPECT_EQ(backend.terminate(), 0) << backend.log();
    net::serverURL = previousURL;
}

} // namespace
