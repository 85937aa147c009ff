// The API client against a real loopback server: for each operation and canned reply, the requests the
// server saw, the saved state, the callbacks, the menu changes and the log lines.
#include "net/NetworkAPImanager.h"
#include "engine/core/Log.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/Preferences.h"
#include "net/MainMenuAccess.h"
#include "tests/net/NetFixture.h"
#include "tests/net/RecordingMenu.h"
#include "tests/net/RecordingServer.h"

#include <gtest/gtest.h>

namespace {

using namespace quorzy;
using net_test::CannedReply;
using net_test::NetEngine;
using net_test::RecordingMenu;
using net_test::RecordingServer;
using Strings = std::vector<std::string>;

// The three tokens differ so that a request line shows where its token came from: kSavedToken sits
// in the credential store, kMemoryToken in MyToken, and the canned login replies carry the value
// of kReplyToken. The replies and expected strings below spell these values out again, so a change
// here has to be repeated there. All four constants are also searched for in the log of each case.
constexpr const char* kSavedToken = "saved-token-1234";
constexpr const char* kMemoryToken = "mem-token-5678";
constexpr const char* kReplyToken = "reply-token-9999";
constexpr const char* kPassword = "pw-secret-1234";

// Keeps callbacks in the order they fire. Each one captures this, so a Calls object must stay at
// its address and outlive the last completion that could still reach it.
struct Calls {
    Strings list;
    NetworkAPImanager::Callback done() {
        return [this] { list.push_back("OnDone"); };
    }
    NetworkAPImanager::Callback error() {
        return [this] { list.push_back("OnError"); };
    }
    // Puts the received text into the entry, so a case checks the payload as well as the call: the
    // version reply is recorded as OnDone({"version":"1.8.5"}).
    NetworkAPImanager::TextCallback text() {
        return [this](const std::string& t) { list.push_back("OnDone(" + t + ")"); };
    }
};

// A menu scene's worth of saved state and the manager, talking to `serverURL`.
struct ApiScene {
    // Declared before api because api points at a component in this engine's world. That pointer
    // is good only until its object is destroyed.
    NetEngine e;
    NetworkAPImanager* api;
    // Stores a logged-in player before the manager exists, so anything it reads while waking is
    // already in place. The server address is not kept per scene: building a scene points the
    // client at that scene's server, so scenes with different servers must not overlap.
    explicit ApiScene(const std::string& serverURL, engine::CurlWebSettings settings = {}) : e(std::move(settings)) {
        net::serverURL = serverURL;
        auto& prefs = e->prefs();
        prefs.setInt("totalpeanuts", 150);
        prefs.setString("loggedin", "yes");
        prefs.setString("UserName", "zed");
        prefs.setString("email", "z@x.org");
        e->credentials().set("Token", kSavedToken);
        e->credentials().set("password", kPassword);
        api = &e->world().create("NetworkAPImanager").addComponent<NetworkAPImanager>();
        e->world().wakePending();
        // Set after wakePending, so nothing done while waking can replace it. From here the memory
        // token and the stored token disagree, which is what lets the cases tell them apart.
        api->MyToken = kMemoryToken;
    }
    // Flattens preferences and credentials into one line, so a single comparison catches a
    // deleted, changed or wrongly kept value. A missing preference prints as "-", while one
    // holding an empty string prints as nothing after the equals sign. For the two credentials,
    // missing and empty both print as "-".
    std::string saved() {
        auto& p = e->prefs();
        auto text = [&](const char* key) { return p.hasKey(key) ? p.getString(key) : std::string("-"); };
        auto secret = [&](const char* key) {
            const std::string v = e->credentials().get(key);
            return v.empty() ? std::string("-") : v;
        };
        return "totalpeanuts=" + (p.hasKey("totalpeanuts") ? std::to_string(p.getInt("totalpeanuts")) : "-") +
               " loggedin=" + text("loggedin") + " UserName=" + text("UserName") + " email=" + text("email") +
               " Token=" + secret("Token") + " password=" + secret("password");
    }
    // Covers what the manager holds in memory, apart from saved(), because the two can diverge: a
    // login sets Username to zed2 while the stored UserName stays zed. It reads through api, so
    // the manager must still be alive.
    std::string fields() const {
        return "MyToken=" + api->MyToken + " Username=" + api->Username + " newUser=" + (api->newUser ? "1" : "0");
    }
};

Strings requestsSeen(const RecordingServer& server) {
    Strings lines;
    for (const auto& r : server.seen())
        lines.push_back(r.method + " " + r.target + " [" + r.header("x-auth-token") + "]" +
                        (r.body.empty() ? "" : " " + r.body));
    return lines;
}

// What saved() returns right after the scene is built. It repeats the values from the ApiScene
// constructor as literals, so both have to change together.
const std::string kUntouched = "totalpeanuts=150 loggedin=yes UserName=zed email=z@x.org Token=saved-token-1234 "
                               "password=pw-secret-1234";
// The matching result of fields(): the memory token from the constructor, an empty Username and
// newUser off. Operations that first load the stored token into MyToken can't use it, and their
// cases spell out saved-token-1234 instead, even when the server refuses.
const std::string kUntouchedFields = "MyToken=mem-token-5678 Username= newUser=0";
// A refusal larger than the client's 4 MiB cap on replies.
const std::string kOversizeRefusal = R"({"success":false,"pad":")" + std::string(5 * 1024 * 1024, 'x') + "\"}";

// Each row is compared in full on requests, saved state, fields, callbacks, menu changes and log,
// so an unexpected extra effect fails just as a missing one does. Empty lists are therefore real
// expectations: {} for callbacks means that neither OnDone nor OnError may run.
TEST(NetApiManager, EachOperationSendsItsRequestAndHandlesItsReply) {
    using Op = std::function<void(NetworkAPImanager&, Calls&)>;
    // Rows are filled by position, so member order matters. The last three lists share a type, and
    // swapping callbacks, menu and log in a row would still compile. Offline rows leave reply as
    // {} because no request gets as far as the server.
    struct Case {
        const char* name;
        Op operation;
        CannedReply reply; // for every path
        bool offline;
        Strings requests;
        std::string saved, fields;
        Strings callbacks, menu, log;
    };
    // The server's 120 is below the saved 150, so the local count wins: it stays at 150 and is
    // posted back in a second request. isNewUser true shows up as newUser=1.
    const std::string loginReply120 =
        R"({"success":true,"data":{"token":"reply-token-9999","user":{"username":"zed2","isNewUser":true,"data":{"totalpeanuts":120}}}})";
    // Here 200 is above 150, so the stored count becomes 200 and no second request follows. The
    // reply has no success field and is still handled as a login, so the handler doesn't depend on
    // it.
    const std::string loginReply200 =
        R"({"data":{"token":"reply-token-9999","user":{"username":"zed2","isNewUser":false,"data":{"totalpeanuts":200}}}})";
    // With the peanuts absent the count reads as 0, which is below 150, so this takes the same
    // path as the reply with 120, including the follow-up post.
    const std::string loginReplyBare = R"({"data":{"token":"reply-token-9999","user":{"username":"zed2"}}})";
    const std::string loginBody = R"({"email":"a@b.c","password":"pw-secret-1234","isNewBuild":false})";
    // Reply values are applied as they are read, with no rollback. When user is the number 5,
    // MyToken already holds the reply's token, Username stays empty and neither callback runs. A
    // body that isn't JSON also runs neither callback, but changes nothing. A 403 or an
    // unreachable network ends in OnError, and only the 403 with alreadyHaveSession opens the
    // panel.
    auto login = [](NetworkAPImanager& m, Calls& c) { m.Login("a@b.c", kPassword, c.done(), c.error()); };
    // Whether a refusal clears the login depends on the body, not just the status. JSON with
    // success false or without success removes loggedin, UserName and Token but keeps email and
    // password. With success true, plain text, a reply over the size cap or no network, the saved
    // login stays. All of the refusals still end in OnError.
    auto auth = [](NetworkAPImanager& m, Calls& c) { m.Auth(c.done(), c.error()); };
    // Takes no callbacks, so its outcome is visible only through the menu. The form is hidden on
    // success and on failure, and a failure first sets the message and shows TryAgainPanel. An
    // empty errors array gives an empty message rather than stopping the handler.
    auto reg = [](NetworkAPImanager& m, Calls&) { m.register_("a@b.c", kPassword, "zed"); };
    auto forgot = [](NetworkAPImanager& m, Calls&) { m.ForgotPass("a@b.c"); };
    // Authenticates with the token in memory. The saved state is expected to stay untouched even
    // on success, because RecordingMenu's OnLogOut only records that it ran; anything missing from
    // saved() would have been deleted by the client itself.
    auto logOut = [](NetworkAPImanager& m, Calls& c) { m.LogOut(c.done(), c.error()); };
    // Identifies the account by email and password in the body, so no token header is sent. It
    // ends in the same OnLogOut menu call as a plain log out.
    auto logOutAll = [](NetworkAPImanager& m, Calls& c) {
        m.LogOutAllSession("a@b.c", kPassword, c.done(), c.error());
    };
    // Sends the stored token, not the one in memory, and leaves it in MyToken whatever the answer.
    // Success removes the login, email and password but keeps totalpeanuts; a refusal removes
    // nothing. The token inside the reply must be logged as ***, which the success row checks with
    // gone-1.
    auto deletAccount = [](NetworkAPImanager& m, Calls& c) { m.DeletAccount(c.done(), c.error()); };
    // The menu receives text, and its case tells the reply types apart: the JSON boolean true
    // arrives as "True", the JSON string "true" arrives unchanged. A success reply that isn't JSON
    // ends the handler before either callback.
    auto nft = [](NetworkAPImanager& m, Calls& c) { m.GetNFT(c.done(), c.error()); };
    // On success OnDone gets the reply body as it came, without parsing or reordering. Neither
    // board request carries a token, and the number at the end of the path differs: 10 for this
    // board, 100 for the Quorzy one.
    auto board = [](NetworkAPImanager& m, Calls& c) { m.GetLeaderboard(c.text(), c.error()); };
    auto boardQuorzy = [](NetworkAPImanager& m, Calls& c) { m.GetLeaderboardQuorzy(c.text(), c.error()); };
    // The two score calls differ in both path and JSON key, highest_score against
    // highest_score_quorzy. Both send the stored token and leave it in MyToken, also when the
    // update is refused.
    auto score = [](NetworkAPImanager& m, Calls& c) { m.UpdateScore(1200, c.done(), c.error()); };
    auto scoreQuorzy = [](NetworkAPImanager& m, Calls& c) { m.UpdateScoreQuorzy(5, c.done(), c.error()); };
    // Needs no token. The failure row replies with an empty body, so OnError has to be reached
    // without anything to parse.
    auto version = [](NetworkAPImanager& m, Calls& c) { m.GetVersionAPI(c.text(), c.error()); };
    // Logging in sends no token header, although both a stored and a memory token exist at that
    // moment.
    const std::string loginLine = "POST /api/game/login [<none>] " + loginBody;
    // The header already holds the reply's token, which fixes an order: the login handler has to
    // replace MyToken before it posts the count. Done the other way round, this line would show
    // mem-token-5678.
    const std::string syncLine = R"(POST /api/update-data [reply-token-9999] {"totalpeanuts":150})";
    const Case cases[] = {
        {"login with fewer peanuts on the server keeps and posts the local count",
         login,
         {200, loginReply120},
         false,
         {loginLine, syncLine},
         kUntouched,
         "MyToken=reply-token-9999 Username=zed2 newUser=1",
         {"OnDone"},
         {},
         {"120 peanuts get from DB", "totalpeanuts 150 Update data success", "150 totalpeanuts send in API"}},
        {"login with more peanuts on the server saves them",
         login,
         {200, loginReply200},
         false,
         {loginLine},
         "totalpeanuts=200 loggedin=yes UserName=zed email=z@x.org Token=saved-token-1234 "
         "password=pw-secret-1234",
         "MyToken=reply-token-9999 Username=zed2 newUser=0",
         {"OnDone"},
         {},
         {"200 peanuts get from DB"}},
        {"login reply without isNewUser or peanuts reads false and 0",
         login,
         {200, loginReplyBare},
         false,
         {loginLine, syncLine},
         kUntouched,
         "MyToken=reply-token-9999 Username=zed2 newUser=0",
         {"OnDone"},
         {},
         {"0 peanuts get from DB", "totalpeanuts 150 Update data success", "150 totalpeanuts send in API"}},
        {"login reply that is not JSON ends the handler",
         login,
         {200, "OK", "text/plain"},
         false,
         {loginLine},
         kUntouched,
         kUntouchedFields,
         {},
         {},
         {}},
        {"login reply of the wrong shape ends where a lookup fails",
         login,
         {200, R"({"data":{"token":"reply-token-9999","user":5}})"},
         false,
         {loginLine},
         kUntouched,
         "MyToken=reply-token-9999 Username= newUser=0",
         {},
         {},
         {}},
        {"login refused with a session elsewhere shows the panel",
         login,
         {403, R"({"errors":[{"msg":"Already logged in"}],"data":{"alreadyHaveSession":true}})"},
         false,
         {loginLine},
         kUntouched,
         kUntouchedFields,
         {"OnError"},
         {"show alreadyActiveSessionPanel"},
         {"Already logged in", "True"}},
        {"login with no network calls OnError and sends nothing",
         login,
         {},
         true,
         {},
         kUntouched,
         kUntouchedFields,
         {"OnError"},
         {},
         {}},
        {"auth success",
         auth,
         {200, R"({"success":true})"},
         false,
         {"GET /api/game/auth [mem-token-5678]"},
         kUntouched,
         kUntouchedFields,
         {"OnDone"},
         {},
         {}},
        {"auth refused with success false clears the saved login",
         auth,
         {401, R"({"success":false,"errors":{"msg":"expired"}})"},
         false,
         {"GET /api/game/auth [mem-token-5678]"},
         "totalpeanuts=150 loggedin=- UserName=- email=z@x.org Token=- password=pw-secret-1234",
         kUntouchedFields,
         {"OnError"},
         {"show alreadyActiveSessionPanel"},
         {"expired", "False"}},
        {"auth refused without success clears the saved login",
         auth,
         {401, R"({"errors":{"msg":"x"}})"},
         false,
         {"GET /api/game/auth [mem-token-5678]"},
         "totalpeanuts=150 loggedin=- UserName=- email=z@x.org Token=- password=pw-secret-1234",
         kUntouchedFields,
         {"OnError"},
         {"show alreadyActiveSessionPanel"},
         {"x", ""}},
        {"auth refused with success true deletes nothing",
         auth,
         {401, R"({"success":true})"},
         false,
         {"GET /api/game/auth [mem-token-5678]"},
         kUntouched,
         kUntouchedFields,
         {"OnError"},
         {},
         {"", "True"}},
        {"auth failing with plain text deletes nothing",
         auth,
         {502, "bad gateway", "text/plain"},
         false,
         {"GET /api/game/auth [mem-token-5678]"},
         kUntouched,
         kUntouchedFields,
         {"OnError"},
         {},
         {}},
        {"auth with no network keeps the saved login",
         auth,
         {},
         true,
         {},
         kUntouched,
         kUntouchedFields,
         {"OnError"},
         {},
         {}},
        {"register success hides the form",
         reg,
         {200, R"({"success":true})"},
         false,
         {R"(POST /api/game/register [<none>] {"email":"a@b.c","password":"pw-secret-1234","username":"zed"})"},
         kUntouched,
         kUntouchedFields,
         {},
         {"hide RegisterationPanel"},
         {}},
        {"register failure shows the backend's message",
         reg,
         {400, R"({"errors":[{"msg":"Email taken"}]})"},
         false,
         {R"(POST /api/game/register [<none>] {"email":"a@b.c","password":"pw-secret-1234","username":"zed"})"},
         kUntouched,
         kUntouchedFields,
         {},
         {"loginFailedText=Email taken", "show TryAgainPanel", "hide RegisterationPanel"},
         {}},
        {"register failure with an empty errors array shows an empty message",
         reg,
         {400, R"({"errors":[]})"},
         false,
         {R"(POST /api/game/register [<none>] {"email":"a@b.c","password":"pw-secret-1234","username":"zed"})"},
         kUntouched,
         kUntouchedFields,
         {},
         {"loginFailedText=", "show TryAgainPanel", "hide RegisterationPanel"},
         {}},
        {"forgot password success",
         forgot,
         {200, "{}"},
         false,
         {R"(POST /api/game/forget-password [<none>] {"email":"a@b.c"})"},
         kUntouched,
         kUntouchedFields,
         {},
         {"forgotPassText=Check your email"},
         {" Email was sent to you"}},
        {"forgot password failure",
         forgot,
         {500, "{}"},
         false,
         {R"(POST /api/game/forget-password [<none>] {"email":"a@b.c"})"},
         kUntouched,
         kUntouchedFields,
         {},
         {"forgotPassText=Something went wrong"},
         {"There something wrong"}},
        {"log out success starts the menu's OnLogOut",
         logOut,
         {200, "{}"},
         false,
         {"GET /api/game/logout [mem-token-5678]"},
         kUntouched,
         kUntouchedFields,
         {"OnDone"},
         {"OnLogOut"},
         {"logout success"}},
        {"log out failure",
         logOut,
         {401, "{}"},
         false,
         {"GET /api/game/logout [mem-token-5678]"},
         kUntouched,
         kUntouchedFields,
         {"OnError"},
         {},
         {" not success"}},
        {"log out with no network calls OnError",
         logOut,
         {},
         true,
         {},
         kUntouched,
         kUntouchedFields,
         {"OnError"},
         {},
         {" not success"}},
        {"log out on all devices",
         logOutAll,
         {200, "{}"},
         false,
         {R"(POST /api/game/logout-all-sessions [<none>] {"email":"a@b.c","password":"pw-secret-1234"})"},
         kUntouched,
         kUntouchedFields,
         {"OnDone"},
         {"OnLogOut"},
         {"logout from all devices"}},
        {"account deletion clears the saved account",
         deletAccount,
         {200, R"({"success":true,"token":"gone-1"})"},
         false,
         {"GET /api/game/delete-acc [saved-token-1234]"},
         "totalpeanuts=150 loggedin=- UserName=- email=- Token=- password=-",
         "MyToken=saved-token-1234 Username= newUser=0",
         {"OnDone"},
         {},
         {R"({"success":true,"token":"***"}valid token)"}},
        {"account deletion refused with JSON",
         deletAccount,
         {401, R"({"success":false})"},
         false,
         {"GET /api/game/delete-acc [saved-token-1234]"},
         kUntouched,
         "MyToken=saved-token-1234 Username= newUser=0",
         {"OnError"},
         {},
         {"ProtocolError", "not working"}},
        {"account deletion refused with text",
         deletAccount,
         {500, "down", "text/plain"},
         false,
         {"GET /api/game/delete-acc [saved-token-1234]"},
         kUntouched,
         "MyToken=saved-token-1234 Username= newUser=0",
         {"OnError"},
         {},
         {"ProtocolError", "downnot working"}},
        {"account deletion refused with a reply over the size cap",
         deletAccount,
         {401, kOversizeRefusal},
         false,
         {"GET /api/game/delete-acc [saved-token-1234]"},
         kUntouched,
         "MyToken=saved-token-1234 Username= newUser=0",
         {"OnError"},
         {},
         {"ProtocolError", "not working"}},
        {"auth refused with a reply over the size cap keeps the login",
         auth,
         {401, kOversizeRefusal},
         false,
         {"GET /api/game/auth [mem-token-5678]"},
         kUntouched,
         kUntouchedFields,
         {"OnError"},
         {},
         {}},
        {"NFT check with a JSON boolean",
         nft,
         {200, R"({"foundAnyNFT":true})"},
         false,
         {"GET /api/get-NFTs [saved-token-1234]"},
         kUntouched,
         "MyToken=saved-token-1234 Username= newUser=0",
         {"OnDone"},
         {"FoundNFT=True"},
         {R"({"foundAnyNFT":true}valid token)"}},
        {"NFT check with the string true",
         nft,
         {200, R"({"foundAnyNFT":"true"})"},
         false,
         {"GET /api/get-NFTs [saved-token-1234]"},
         kUntouched,
         "MyToken=saved-token-1234 Username= newUser=0",
         {"OnDone"},
         {"FoundNFT=true"},
         {R"({"foundAnyNFT":"true"}valid token)"}},
        {"NFT check reply that is not JSON ends the handler",
         nft,
         {200, "yes", "text/plain"},
         false,
         {"GET /api/get-NFTs [saved-token-1234]"},
         kUntouched,
         "MyToken=saved-token-1234 Username= newUser=0",
         {},
         {},
         {}},
        {"NFT check refused",
         nft,
         {401, R"({"success":false})"},
         false,
         {"GET /api/get-NFTs [saved-token-1234]"},
         kUntouched,
         "MyToken=saved-token-1234 Username= newUser=0",
         {"OnError"},
         {},
         {"Falsenot working"}},
        {"MEGA board",
         board,
         {200, R"([{"name":"a","highest_score":9}])"},
         false,
         {"GET /api/get_highest_score_users/10 [<none>]"},
         kUntouched,
         kUntouchedFields,
         {R"(OnDone([{"name":"a","highest_score":9}]))"},
         {},
         {R"([{"name":"a","highest_score":9}])"}},
        {"Quorzy board failure",
         boardQuorzy,
         {500, R"({"message":"db down"})"},
         false,
         {"GET /api/get_highest_score_quorzy_users/100 [<none>]"},
         kUntouched,
         kUntouchedFields,
         {"OnError"},
         {},
         {"db down"}},
        {"score update",
         score,
         {200, R"({"msg":"ok"})"},
         false,
         {R"(POST /api/update_highest_score [saved-token-1234] {"highest_score":1200})"},
         kUntouched,
         "MyToken=saved-token-1234 Username= newUser=0",
         {"OnDone"},
         {},
         {R"({"msg":"ok"})"}},
        {"Quorzy score update failure",
         scoreQuorzy,
         {400, R"({"msg":"bad"})"},
         false,
         {R"(POST /api/update_highest_score_quorzy [saved-token-1234] {"highest_score_quorzy":5})"},
         kUntouched,
         "MyToken=saved-token-1234 Username= newUser=0",
         {"OnError"},
         {},
         {"bad"}},
        {"update data with no token in memory sends no header",
         [](NetworkAPImanager& m, Calls&) {
             m.MyToken.clear();
             m.UpdateData("totalpeanuts", 42);
         },
         {200, "{}"},
         false,
         {R"(POST /api/update-data [<none>] {"totalpeanuts":42})"},
         kUntouched,
         "MyToken= Username= newUser=0",
         {},
         {},
         {"totalpeanuts 42 Update data success", "42 totalpeanuts send in API"}},
        {"update data failure",
         [](NetworkAPImanager& m, Calls& c) { m.UpdateDataAPI(42, "totalpeanuts", c.done(), c.error()); },
         {401, R"({"errors":{"msg":"no token"}})"},
         false,
         {R"(POST /api/update-data [mem-token-5678] {"totalpeanuts":42})"},
         kUntouched,
         kUntouchedFields,
         {"OnError"},
         {},
         {"totalpeanuts 42 Update data success", "no token", "Update data !success"}},
        {"version",
         version,
         {200, R"({"version":"1.8.5"})"},
         false,
         {"GET /api/version/get [<none>]"},
         kUntouched,
         kUntouchedFields,
         {R"(OnDone({"version":"1.8.5"}))"},
         {},
         {}},
        {"version failure",
         version,
         {500, ""},
         false,
         {"GET /api/version/get [<none>]"},
         kUntouched,
         kUntouchedFields,
         {"OnError"},
         {},
         {" Version not get"}},
        {"the short deletion deletes the saved token whatever the answer",
         [](NetworkAPImanager& m, Calls&) { m.deleteAccount(); },
         {500, "down"},
         false,
         {"GET /api/game/delete-acc [saved-token-1234]"},
         "totalpeanuts=150 loggedin=yes UserName=zed email=z@x.org Token=- password=pw-secret-1234",
         kUntouchedFields,
         {},
         {},
         {}},
    };
    // Server, engine, menu and callback record are built anew for each row, so a login cleared by
    // one row can't affect the next. The server comes first because the scene needs its port, and
    // is destroyed last, after the client that talks to it.
    for (const Case& c : cases) {
        // Adds the row's name to any failure below; without it, a failed comparison would only
        // point at the shared loop body.
        SCOPED_TRACE(c.name);
        RecordingServer server;
        server.reply(c.reply);
        engine::CurlWebSettings settings;
        // Replaces the reachability check with one that refuses each address. The server still
        // runs in these rows, so an empty request list shows that the client really sent nothing.
        if (c.offline) settings.reachable = [](const std::string&) { return false; };
        ApiScene scene(server.url("/"), settings);
        // Registers itself as the menu instance for as long as it lives, so it must exist before
        // the operation runs.
        RecordingMenu menu;
        Calls calls;
        c.operation(*scene.api, calls);
        // The first settle waits for the initial request and delivers its completion in the extra
        // frame at the end. A login handler may start its update-data post in that very frame,
        // after the idle check has passed, so one settle could return with that post unfinished.
        // ASSERT leaves the whole test on a timeout, so later rows don't run.
        ASSERT_TRUE(scene.e.settle());
        ASSERT_TRUE(scene.e.settle()); // a reply may send a follow-up request
        EXPECT_EQ(requestsSeen(server), c.requests);
        EXPECT_EQ(scene.saved(), c.saved);
        EXPECT_EQ(scene.fields(), c.fields);
        EXPECT_EQ(calls.list, c.callbacks);
        EXPECT_EQ(menu.calls, c.menu);
        // Compares all lines logged since the engine was built, in order, so a new log line
        // anywhere along these paths has to be added to the rows.
        const Strings& log = scene.e->log().lines();
        EXPECT_EQ(log, c.log);
        // Not covered by the comparison above: a secret written into both the log and the row's
        // expected lines would match there, but is caught here.
        for (const std::string& line : log)
            for (const char* secret : {kSavedToken, kMemoryToken, kReplyToken, kPassword})
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

// Destroys the manager while its login is under way. The reply carries 999 peanuts, more than the
// saved 150, so a handler that still ran would store 999 and record a callback, and both checks at
// the end would notice.
TEST(NetApiManager, AReplyArrivingAfterTheManagerIsGoneChangesNothing) {
    RecordingServer server;
    server.reply({200, R"({"data":{"token":"reply-token-9999","user":{"username":"x","data":{"totalpeanuts":999}}}})"});
    ApiScene scene(server.url("/"));
    Calls calls;
    scene.api->Login("a@b.c", kPassword, calls.done(), calls.error());
    scene.e->world().destroy(scene.api->object());
    // Gives the destruction a frame to take effect before instance is checked. From here scene.api
    // must not be used, which is why saved() is compared and fields() is not.
    scene.e.headless().frame();
    EXPECT_EQ(NetworkAPImanager::instance, nullptr);
    scene.e.headless().frames(20);
    EXPECT_EQ(scene.saved(), kUntouched);
    EXPECT_TRUE(calls.list.empty());
}

// The first manager becomes the instance in the scene's constructor. A second one woken later has
// to leave that pointer alone and take its whole object out of the world, not just its component.
TEST(NetApiManager, ALaterDuplicateRemovesItself) {
    ApiScene scene("http://127.0.0.1:1/");
    auto& second = scene.e->world().create("second").addComponent<NetworkAPImanager>();
    scene.e->world().wakePending();
    // The removal is checked only after a frame has run. The reference second must not be used
    // beyond this point, since its object is gone.
    scene.e.headless().frame();
    EXPECT_EQ(NetworkAPImanager::instance, scene.api);
    EXPECT_EQ(scene.e->world().find("second"), nullptr);
    (void)second;
}

} // namespace
