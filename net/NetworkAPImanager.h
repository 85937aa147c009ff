#pragma once
// The game's client of its REST backend: one operation per endpoint, each one request sent through
// WebRequest with this component as host. Replies update the fields below, the saved state and (through
// MainMenuAccess) a few menu panels, then reach the caller's callbacks. Keeps one instance for the
// whole process; a later duplicate removes itself.
#include "engine/core/Component.h"
#include "net/Endpoints.h"
#include "net/RequestData.h"
#include "net/ServerURL.h"
#include "net/WebRequest.h"

#include <functional>
#include <string>

namespace quorzy {

class ReplyValue;

class NetworkAPImanager : public engine::Component {
public:
    using Callback = std::function<void()>;
    using TextCallback = std::function<void(const std::string&)>;

    static inline NetworkAPImanager* instance = nullptr;
    static inline std::string& serverURL = net::serverURL;
    // The endpoint table, built from serverURL.
    static net::Endpoints urls() { return net::endpointsFor(serverURL); }

    std::string MyToken; // the auth token in memory; never logged
    std::string Username;
    bool newUser = false;
    bool isNewBuild = false;

    void onCreate() override;
    void onDestroy() override;

    void Login(std::string email, std::string password, Callback OnDone, Callback OnError);
    void Auth(Callback OnDone, Callback OnError);
    // `register` is a reserved word in C++.
    void register_(std::string email, std::string password, std::string username);
    void ForgotPass(std::string email);
    void LogOut(Callback OnDone, Callback OnError);
    void LogOutAllSession(std::string email, std::string password, Callback OnDone, Callback OnError);
    void DeletAccount(Callback OnDone, Callback OnError);
    // The same request without the utility: no network check, the reply unread; afterwards the saved
    // token is deleted whatever the outcome.
    void deleteAccount();
    void GetNFT(Callback OnDone, Callback OnError);
    void GetLeaderboard(TextCallback OnDone, Callback OnError);
    void GetLeaderboardQuorzy(TextCallback OnDone, Callback OnError);
    void UpdateScore(int score, Callback OnDone, Callback OnError);
    void UpdateScoreQuorzy(int score, Callback OnDone, Callback OnError);
    void UpdateDataAPI(int Value, std::string Name, Callback OnDone, Callback OnError);
    void UpdateData(std::string Name, int Value);
    void GetVersionAPI(TextCallback OnDone, Callback OnError);

    // The boards' verified entries only, in the same reply shape as the two reads above.
    void GetVerifiedLeaderboard(TextCallback OnDone, Callback OnError);
    void GetVerifiedLeaderboardQuorzy(TextCallback OnDone, Callback OnError);
    // Uploads the run record of an attempt whose score was posted to `board` ("mega" or "quorzy"), with
    // the saved token, for the backend to verify. Either outcome is a log line; OnError may be empty.
    void UploadRunRecord(std::string board, std::string record, Callback OnDone, Callback OnError);

private:
    void send(std::string url, RequestMethod method, std::optional<RequestData> body, std::string token,
              OnText onSuccess, OnFail onFail);
    void getLeaderboard(std::string url, TextCallback OnDone, Callback OnError);
    void updateScore(std::string url, std::string member, int score, Callback OnDone, Callback OnError);
    void startLogOut();
    // A failure handler that only logs `line`, then calls OnError.
    OnFail logAndFail(std::string line, Callback OnError);
    void onLoginReply(const std::string& body, const Callback& OnDone);
    // A line in the debug log, with every secret masked.
    void say(std::string_view line);
    // Logs the text of `value` followed by `suffix`, unless reading it failed.
    void sayRead(const ReplyValue& value, std::string_view suffix = "");
    std::string savedToken();
};

} // namespace quorzy
