/*
 * Sends the game's account, score, NFT and leaderboard requests to the backend and turns the
 * answers into stored state, menu changes and caller callbacks. Most calls build a URL and body
 * and go through send, whose two handlers deal with success and failure. MyToken is shared state:
 * a login reply sets it; Auth, LogOut and UpdateDataAPI use it as it stands; DeletAccount, GetNFT
 * and updateScore first reload it from the credential store. Handlers look the menu up when they
 * run, as it may have gone since the request was sent.
 */
#include "net/NetworkAPImanager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/Preferences.h"
#include "names/Credentials.h"
#include "names/SavedKeys.h"
#include "net/MainMenuAccess.h"
#include "net/ReplyValue.h"
#include "net/SecretMask.h"

namespace quorzy {

namespace {

using Panel = MainMenuAccess::Panel;

// The query that asks a board for its verified entries only.
constexpr const char* kVerifiedOnly = "?verified=1";

void setPanel(Panel panel, bool active) {
    if (MainMenuAccess::instance) MainMenuAccess::instance->setPanelActive(panel, active);
}

// Calls an optional callback.
template <class F, class... A> void call(const F& callback, A&&... args) {
    // An empty std::function throws when invoked, so this test is what lets callers pass {} for a
    // callback they don't need.
    if (callback) callback(std::forward<A>(args)...);
}

} // namespace

void NetworkAPImanager::onCreate() { engine::keepOneInstance(instance, *this); }

void NetworkAPImanager::onDestroy() { engine::releaseInstance(instance, *this); }

// Masks the value MyToken holds at this moment, so a new token has to be stored there before any
// text containing it is logged.
void NetworkAPImanager::say(std::string_view line) { engine().log().line(maskSecrets(line, {MyToken})); }

// Logs a reply member only if it could be read, so handlers can pass optional members without
// checking them first.
void NetworkAPImanager::sayRead(const ReplyValue& value, std::string_view suffix) {
    if (!value.failed()) say(value.text() + std::string(suffix));
}

// Builds a failure handler for requests whose error text is not used. The line and callback are
// moved into the lambda, since the handler runs after this call has returned.
OnFail NetworkAPImanager::logAndFail(std::string line, Callback OnError) {
    return [this, line = std::move(line), OnError = std::move(OnError)](const std::string&, RequestOutcome) {
        say(line);
        call(OnError);
    };
}

std::string NetworkAPImanager::savedToken() { return engine().credentials().get(credentials::kToken); }

// The common route for JSON requests; only UploadRunRecord and deleteAccount go around it. Pass
// std::nullopt for a request without a body and an empty string for one without a token.
void NetworkAPImanager::send(std::string url, RequestMethod method, std::optional<RequestData> body, std::string token,
                             OnText onSuccess, OnFail onFail) {
    WebRequest(*this, std::move(body), std::move(url), std::move(token), method, EncodeMethod::JSON,
               std::move(onSuccess), std::move(onFail));
}

void NetworkAPImanager::Login(std::string email, std::string password, Callback OnDone, Callback OnError) {
    RequestData body{{"email", std::move(email)}, {"password", std::move(password)}, {"isNewBuild", isNewBuild}};
    send(
        urls().loginURL, RequestMethod::POST, std::move(body), "",
        [this, OnDone](const std::string& reply) { onLoginReply(reply, OnDone); },
        [this, OnError](const std::string& error, RequestOutcome) {
            // Lookups are chained without a check at each level; a missing member is noticed
            // through failed() on the final value.
            const ReplyValue root = ReplyValue::read(error);
            sayRead(root["errors"][0]["msg"]);
            const ReplyValue session = root["data"]["alreadyHaveSession"];
            sayRead(session);
            // The panel needs the member to be both readable and true, so an error without it,
            // such as a wrong password, only reaches the log and OnError.
            if (!session.failed() && session.boolean()) setPanel(Panel::alreadyActiveSessionPanel, true);
            call(OnError);
        });
}

// Reads token, user name, new-user flag and peanut count in that order and stops at the first one
// it cannot read. Values stored before that point stay set, and OnDone runs only after all four
// were read.
void NetworkAPImanager::onLoginReply(const std::string& body, const Callback& OnDone) {
    engine::Preferences& prefs = engine().prefs();
    const int localCount = prefs.getInt(keys::kTotalPeanuts, 0);
    const ReplyValue root = ReplyValue::read(body);
    const ReplyValue token = root["data"]["token"];
    if (token.failed()) return;
    MyToken = token.text();
    const ReplyValue user = root["data"]["user"];
    const ReplyValue name = user["username"];
    if (name.failed()) return;
    Username = name.text();
    const ReplyValue isNewUser = user["isNewUser"];
    if (isNewUser.failed()) return;
    newUser = isNewUser.boolean();
    const ReplyValue peanuts = user["data"]["totalpeanuts"];
    if (peanuts.failed()) return;
    const int serverCount = peanuts.integer();
    say(std::to_string(serverCount) + " peanuts get from DB");
    // The larger count wins on both sides. With 120 here and 80 on the server, 120 is kept and
    // uploaded; with 50 here and 80 there, 80 is stored and nothing is sent.
    prefs.setInt(keys::kTotalPeanuts, std::max(localCount, serverCount));
    prefs.save();
    // Must come after MyToken is set above, because UpdateData sends that token with the request.
    if (serverCount < localCount) UpdateData("totalpeanuts", localCount);
    call(OnDone);
}

void NetworkAPImanager::Auth(Callback OnDone, Callback OnError) {
    send(
        urls().AuthURL, RequestMethod::GET, std::nullopt, MyToken, [OnDone](const std::string&) { call(OnDone); },
        [this, OnError](const std::string& error, RequestOutcome) {
            const ReplyValue root = ReplyValue::read(error);
            sayRead(root["errors"]["msg"]);
            const ReplyValue success = root["success"];
            sayRead(success);
            // Only an explicit success of false drops the saved login. A failure without a
            // readable "success" member, such as a lost connection, leaves the token and
            // preferences in place, so being offline does not log the player out.
            if (!success.failed() && !success.boolean()) {
                engine().credentials().remove(credentials::kToken);
                engine().prefs().deleteKey(keys::kLoggedIn);
                engine().prefs().deleteKey(keys::kUserName);
                engine().prefs().save();
                setPanel(Panel::alreadyActiveSessionPanel, true);
            }
            call(OnError);
        });
}

// Takes no callbacks: the outcome shows only in the menu. Success closes the registration panel;
// failure closes it too, but opens the try-again panel and shows the server's first message if
// there is one.
void NetworkAPImanager::register_(std::string email, std::string password, std::string username) {
    RequestData body{{"email", std::move(email)}, {"password", std::move(password)}, {"username", std::move(username)}};
    send(
        urls().Register_URL, RequestMethod::POST, std::move(body), "",
        [](const std::string&) { setPanel(Panel::RegisterationPanel, false); },
        [](const std::string& error, RequestOutcome) {
            const ReplyValue message = ReplyValue::read(error)["errors"][0]["msg"];
            if (!message.failed() && MainMenuAccess::instance)
                MainMenuAccess::instance->setLoginFailedText(message.text());
            setPanel(Panel::TryAgainPanel, true);
            setPanel(Panel::RegisterationPanel, false);
        });
}

void NetworkAPImanager::ForgotPass(std::string email) {
    // Captures no menu pointer but reads the instance on each call, because the reply can arrive
    // after the menu has been destroyed.
    auto setText = [](const char* text) {
        if (MainMenuAccess::instance) MainMenuAccess::instance->setForgotPassText(text);
    };
    send(
        urls().ForgotPass_URL, RequestMethod::POST, RequestData{{"email", std::move(email)}}, "",
        [this, setText](const std::string&) {
            say(" Email was sent to you");
            setText("Check your email");
        },
        [this, setText](const std::string&, RequestOutcome) {
            setText("Something went wrong");
            say("There something wrong");
        });
}

void NetworkAPImanager::startLogOut() {
    if (MainMenuAccess::instance) startSequence(MainMenuAccess::instance->OnLogOut());
}

void NetworkAPImanager::LogOut(Callback OnDone, Callback OnError) {
    send(
        urls().LogoutAcc_URL, RequestMethod::GET, std::nullopt, MyToken,
        [this, OnDone](const std::string&) {
            say("logout success");
            // Starts the menu's sequence without waiting for it, so OnDone must not assume that
            // the sequence has finished.
            startLogOut();
            call(OnDone);
        },
        logAndFail(" not success", std::move(OnError)));
}

// Identifies the player by email and password and sends no token, so unlike LogOut it does not
// depend on MyToken.
void NetworkAPImanager::LogOutAllSession(std::string email, std::string password, Callback OnDone, Callback OnError) {
    RequestData body{{"email", std::move(email)}, {"password", std::move(password)}};
    send(
        urls().AllSessionLogoutAcc_URL, RequestMethod::POST, std::move(body), "",
        [this, OnDone](const std::string&) {
            say("logout from all devices");
            startLogOut();
            call(OnDone);
        },
        logAndFail(" not success", std::move(OnError)));
}

void NetworkAPImanager::DeletAccount(Callback OnDone, Callback OnError) {
    // Reloaded so that the request carries the stored token, and so that say masks this same token
    // when the reply is logged.
    MyToken = savedToken();
    send(
        urls().DeleteAcc_URL, RequestMethod::GET, std::nullopt, MyToken,
        [this, OnDone](const std::string& reply) {
            // The stored login is removed before OnDone runs, so the callback already sees the
            // logged-out state. A failed request leaves all of it untouched.
            engine().credentials().remove(credentials::kToken);
            engine().credentials().remove(credentials::kPassword);
            for (std::string_view key : {keys::kLoggedIn, keys::kEmail, keys::kUserName})
                engine().prefs().deleteKey(key);
            engine().prefs().save();
            say(reply + "valid token");
            call(OnDone);
        },
        [this, OnError](const std::string& error, RequestOutcome outcome) {
            say(engine::outcomeName(outcome));
            say(ReplyValue::read(error).text() + "not working");
            call(OnError);
        });
}

namespace {

// Owns its URL and token, since it continues after the caller has returned. The engine is held by
// reference and must outlive the sequence.
engine::Sequence postRequest(engine::Engine& engine, std::string url, std::string token) {
    engine::HttpRequest get;
    get.url = std::move(url);
    if (!token.empty()) get.headers.emplace_back("x-auth-token", std::move(token));
    {
        // The inner block destroys the request before the token is removed. The removal follows
        // once the request is done, whatever its outcome.
        engine::PlatformRequest request(engine.web(), std::move(get));
        co_await engine::until([&request] { return request.done(); });
    }
    engine.credentials().remove(credentials::kToken);
}

} // namespace

void NetworkAPImanager::deleteAccount() { startSequence(postRequest(engine(), urls().DeleteAcc_URL, savedToken())); }

void NetworkAPImanager::GetNFT(Callback OnDone, Callback OnError) {
    MyToken = savedToken();
    send(
        urls().NFT_URL, RequestMethod::GET, std::nullopt, MyToken,
        [this, OnDone](const std::string& reply) {
            const ReplyValue found = ReplyValue::read(reply)["foundAnyNFT"];
            // Without a readable "foundAnyNFT" the menu text stays as it was and OnDone is not
            // called.
            if (found.failed()) return;
            if (MainMenuAccess::instance) MainMenuAccess::instance->setFoundNFT(found.text());
            say(reply + "valid token");
            call(OnDone);
        },
        [this, OnError](const std::string& error, RequestOutcome) {
            sayRead(ReplyValue::read(error)["success"], "not working");
            call(OnError);
        });
}

// Shared by the four leaderboard calls, which differ only in URL. It sends no token, and OnDone
// gets the reply text unparsed, so reading the entries is the caller's job.
void NetworkAPImanager::getLeaderboard(std::string url, TextCallback OnDone, Callback OnError) {
    send(
        std::move(url), RequestMethod::GET, std::nullopt, "",
        [this, OnDone](const std::string& reply) {
            say(reply);
            call(OnDone, reply);
        },
        [this, OnError](const std::string& error, RequestOutcome) {
            sayRead(ReplyValue::read(error)["message"]);
            call(OnError);
        });
}

void NetworkAPImanager::GetLeaderboard(TextCallback OnDone, Callback OnError) {
    getLeaderboard(urls().HighScore_URL, std::move(OnDone), std::move(OnError));
}

void NetworkAPImanager::GetVerifiedLeaderboard(TextCallback OnDone, Callback OnError) {
    // The query can simply be appended because the table's URL has none of its own: the path
    // becomes "/api/get_highest_score_users/10?verified=1".
    getLeaderboard(urls().HighScore_URL + kVerifiedOnly, std::move(OnDone), std::move(OnError));
}

void NetworkAPImanager::GetVerifiedLeaderboardQuorzy(TextCallback OnDone, Callback OnError) {
    getLeaderboard(urls().HighScoreQuorzy_URL + kVerifiedOnly, std::move(OnDone), std::move(OnError));
}

void NetworkAPImanager::UploadRunRecord(std::string board, std::string record, Callback OnDone, Callback OnError) {
    // Built once and copied into both handlers, which run after this function's locals are gone.
    const std::string what = "Run record for the " + board + " board";
    WebRequest::postBytes(
        *this, net::runRecordsURL(serverURL, board), savedToken(), std::move(record), "application/octet-stream",
        [this, what, OnDone](const std::string&) {
            say(what + " uploaded");
            call(OnDone);
        },
        [this, what, OnError](const std::string& error, RequestOutcome) {
            const ReplyValue msg = ReplyValue::read(error)["msg"];
            // Falls back to the raw error text when the reply has no message, so a failure that
            // never reached the server still logs its cause.
            say(what + " not uploaded: " + (msg.text().empty() ? error : msg.text()));
            call(OnError);
        });
}

void NetworkAPImanager::GetLeaderboardQuorzy(TextCallback OnDone, Callback OnError) {
    getLeaderboard(urls().HighScoreQuorzy_URL, std::move(OnDone), std::move(OnError));
}

// The member name becomes the key of the JSON body: UpdateScore(1200) posts "highest_score" with
// 1200, and the other board differs only in key and URL.
void NetworkAPImanager::updateScore(std::string url, std::string member, int score, Callback OnDone, Callback OnError) {
    MyToken = savedToken();
    send(
        std::move(url), RequestMethod::POST, RequestData{{std::move(member), std::int64_t{score}}}, MyToken,
        [this, OnDone](const std::string& reply) {
            say(reply);
            call(OnDone);
        },
        [this, OnError](const std::string& error, RequestOutcome) {
            sayRead(ReplyValue::read(error)["msg"]);
            call(OnError);
        });
}

void NetworkAPImanager::UpdateScore(int score, Callback OnDone, Callback OnError) {
    updateScore(urls().updateScore_URL, "highest_score", score, std::move(OnDone), std::move(OnError));
}

void NetworkAPImanager::UpdateScoreQuorzy(int score, Callback OnDone, Callback OnError) {
    updateScore(urls().updateScoreQuorzy_URL, "highest_score_quorzy", score, std::move(OnDone), std::move(OnError));
}

void NetworkAPImanager::UpdateDataAPI(int Value, std::string Name, Callback OnDone, Callback OnError) {
    // Name is read here before the request body below moves it away; after the move its content is
    // unspecified.
    say(Name + " " + std::to_string(Value) + " Update data success");
    send(
        urls().UpdateDataURL, RequestMethod::POST, RequestData{{std::move(Name), std::int64_t{Value}}}, MyToken,
        [OnDone](const std::string&) { call(OnDone); },
        [this, OnError](const std::string& error, RequestOutcome) {
            sayRead(ReplyValue::read(error)["errors"]["msg"]);
            call(OnError);
            say("Update data !success");
        });
}

void NetworkAPImanager::UpdateData(std::string Name, int Value) {
    // Name is passed and captured as copies, because the completion line still needs it after the
    // request has taken its own. The empty OnError is simply skipped on failure.
    UpdateDataAPI(Value, Name, [this, Value, Name] { say(std::to_string(Value) + " " + Name + " send in API"); }, {});
}

// Needs no token, so it can run before any login. The reply text goes to OnDone unparsed.
void NetworkAPImanager::GetVersionAPI(TextCallback OnDone, Callback OnError) {
    send(
        urls().GetVersionURL, RequestMethod::GET, std::nullopt, "",
        [OnDone](const std::string& reply) { call(OnDone, reply); },
        [this, OnError](const std::string&, RequestOutcome) {
            call(OnError);
            say(" Version not get");
        });
}

} // namespace quorzy
