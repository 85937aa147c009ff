#include "server/backend/Accounts.h"
#include "server/backend/Route.h"

namespace quorzy::backend {

namespace {

struct BoardEndpoints {
    Board board;
    const char* scoreMember;
    int size;
    const char* readPath;
    const char* updatePath;
};

constexpr BoardEndpoints kBoards[] = {
    {Board::Mega, "highest_score", 10, "/api/get_highest_score_users/10", "/api/update_highest_score"},
    {Board::Quorzy, "highest_score_quorzy", 100, "/api/get_highest_score_quorzy_users/100",
     "/api/update_highest_score_quorzy"},
};

nlohmann::json boardEntry(const BoardEndpoints& endpoints, const BoardEntry& entry) {
    // Players have one name; the game shows it as "name" and matches its own row by "username".
    nlohmann::json row = {{"name", entry.username}, {endpoints.scoreMember, entry.score}};
    if (endpoints.board == Board::Quorzy) row["username"] = entry.username;
    return row;
}

} // namespace

std::vector<Route> gameRoutes(Accounts& accounts, Storage& storage, Clock clock) {
    std::vector<Route> routes;
    for (const BoardEndpoints& endpoints : kBoards) {
        routes.push_back({"GET", endpoints.readPath, FailureShape::Message,
                          [&storage, endpoints](const httplib::Request&) -> ApiResult<Reply> {
                              auto entries = storage.topScores(endpoints.board, endpoints.size);
                              if (!entries) return internalError(entries.error());
                              nlohmann::json rows = nlohmann::json::array();
                              for (const BoardEntry& entry : *entries) rows.push_back(boardEntry(endpoints, entry));
                              return jsonReply(200, rows);
                          }});
        routes.push_back({"POST", endpoints.updatePath, FailureShape::Msg,
                          [&accounts, &storage, clock, endpoints](const httplib::Request& request) -> ApiResult<Reply> {
                              QUORZY_TRY(account, accounts.authenticate(authToken(request)));
                              QUORZY_TRY(body, parseJsonObject(request.body));
                              QUORZY_TRY(message, ScoreRequest::decode(*body, endpoints.scoreMember));
                              auto raised = storage.raiseScore(account->id, endpoints.board, message->score, clock());
                              if (!raised) return internalError(raised.error());
                              return successReply(200, "Score saved");
                          }});
    }
    routes.push_back({"POST", "/api/update-data", FailureShape::ErrorObject,
                      [&accounts, &storage](const httplib::Request& request) -> ApiResult<Reply> {
                          QUORZY_TRY(account, accounts.authenticate(authToken(request)));
                          QUORZY_TRY(message, decodeBody<PeanutsRequest>(request));
                          auto stored = storage.setTotalPeanuts(account->id, message->totalPeanuts);
                          if (!stored) return internalError(stored.error());
                          return successReply(200, "Data saved");
                      }});
    routes.push_back({"GET", "/api/get-NFTs", FailureShape::Msg,
                      [&accounts](const httplib::Request& request) -> ApiResult<Reply> {
                          QUORZY_TRY(account, accounts.authenticate(authToken(request)));
                          return jsonReply(200, {{"success", true}, {"foundAnyNFT", account->hasNft}});
                      }});
    return routes;
}

} // namespace quorzy::backend
