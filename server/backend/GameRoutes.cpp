/*
 * Builds the routes for the score boards, the peanut total and the NFT flag. Each entry of kBoards
 * yields a GET that reads the board and a POST that raises the caller's score. Every route but the
 * board GET authenticates first, and the resulting account, not the request, decides whose data is
 * used. The handlers hold accounts, storage and boards by reference, so these must outlive the
 * returned routes.
 */
#include "server/backend/Accounts.h"
#include "server/backend/BoardReplies.h"
#include "server/backend/Boards.h"
#include "server/backend/Route.h"

namespace quorzy::backend {

std::vector<Route> gameRoutes(Accounts& accounts, Storage& storage, BoardReplies& boards, Clock clock) {
    std::vector<Route> routes;
    for (const BoardEndpoints& endpoints : kBoards) {
        routes.push_back({"GET", endpoints.readPath, FailureShape::Message,
                          [&boards, &storage, endpoints](const HttpRequest& request) -> ApiResult<Reply> {
                              // Only the exact value 1 selects the verified list; "true" or no
                              // parameter gets the ordinary board.
                              if (request.queryParam("verified") != "1") return boards.read(endpoints.board);
                              // Read from the database, which stays the truth whatever holds the boards.
                              auto entries = storage.topVerifiedScores(endpoints.board, endpoints.size);
                              if (!entries) return internalError(entries.error());
                              return Reply{200, boardReplyBody(endpoints.board, *entries), "application/json", {}};
                          }});
        routes.push_back(
            {"POST", endpoints.updatePath, FailureShape::Msg,
             [&accounts, &storage, &boards, clock, endpoints](const HttpRequest& request) -> ApiResult<Reply> {
                 QUORZY_TRY(account, accounts.authenticate(authToken(request)));
                 QUORZY_TRY(body, parseJsonObject(request.body));
                 QUORZY_TRY(message, ScoreRequest::decode(*body, endpoints.scoreMember));
                 // The client supplies only the score; id and name come from the account, the time
                 // from the server's clock.
                 const BoardEntry entry{account->id, account->username, message->score, clock()};
                 // Storage goes first, so the boards never hear of a score that failed to be
                 // stored.
                 auto raised = storage.raiseScore(entry.accountId, endpoints.board, entry.score, entry.reachedAtMs);
                 if (!raised) return internalError(raised.error());
                 // Without a rise, say 700 sent after 900, the boards are left alone and the
                 // player still gets the 200.
                 if (*raised)
                     if (auto shown = boards.scoreRaised(endpoints.board, entry); !shown)
                         return internalError(shown.error());
                 return successReply(200, "Score saved");
             }});
    }
    routes.push_back({"POST", "/api/update-data", FailureShape::ErrorObject,
                      [&accounts, &storage](const HttpRequest& request) -> ApiResult<Reply> {
                          QUORZY_TRY(account, accounts.authenticate(authToken(request)));
                          QUORZY_TRY(message, decodeBody<PeanutsRequest>(request));
                          // Unlike a board score, the total is passed on without asking whether it
                          // rose.
                          auto stored = storage.setTotalPeanuts(account->id, message->totalPeanuts);
                          if (!stored) return internalError(stored.error());
                          return successReply(200, "Data saved");
                      }});
    routes.push_back(
        {"GET", "/api/get-NFTs", FailureShape::Msg, [&accounts](const HttpRequest& request) -> ApiResult<Reply> {
             QUORZY_TRY(account, accounts.authenticate(authToken(request)));
             return jsonReply(200, {{"success", true}, {"foundAnyNFT", account->hasNft}});
         }});
    return routes;
}

} // namespace quorzy::backend
