/*
 * Takes run records for the boards and hands back the verified ones. An upload is authenticated,
 * summarised and compared with the account's stored best before it goes to the verifier, and the
 * 202 says only that it was queued. A download needs no session: it finds the verified run by
 * board and user name.
 */
#include "server/backend/AccountRules.h"
#include "server/backend/Accounts.h"
#include "server/backend/Boards.h"
#include "server/backend/RecordVerifier.h"
#include "server/backend/Route.h"
#include "server/backend/RunRecordSummary.h"

namespace quorzy::backend {

namespace {

constexpr std::int64_t kQueueFullRetrySeconds = 2;

ApiError refused(int status, std::string msg) { return ApiError{status, std::move(msg), {}, 0}; }

// The checks an upload passes before it waits for a worker; the replay checks the rest.
ApiResult<RunRecordSummary> acceptable(const std::string& body, const BoardEndpoints& endpoints,
                                       const RecordVerifier& verifier) {
    // 409 marks a record of another format version or build, 400 one that is damaged or that this
    // board does not take.
    auto summary = summarizeRunRecord(body);
    if (!summary) return refused(summary.error().foreignFormat ? 409 : 400, summary.error().reason);
    if (summary->build != verifier.build())
        return refused(409, "The run record was played on build " + summary->build + "; this server verifies build " +
                                verifier.build());
    if (summary->mode != endpoints.mode)
        return refused(400, "The run record is of mode \"" + summary->mode + "\", not this board's");
    if (summary->invincible) return refused(400, "The run record is of an invincible run");
    if (summary->assisted)
        return refused(400, "The run record is of an assist-speed run, which the boards do not take");
    return std::move(*summary);
}

ApiResult<Reply> upload(Accounts& accounts, Storage& storage, RecordVerifier* verifier, const BoardEndpoints& endpoints,
                        const HttpRequest& request) {
    QUORZY_TRY(account, accounts.authenticate(authToken(request)));
    // Has to stay ahead of the call below, which dereferences the verifier.
    if (!verifier) return ApiError{503, "Run records are not verified on this server", {}, 60};
    QUORZY_TRY(summary, acceptable(request.body, endpoints, *verifier));
    // Only a record of the best score could be kept: any other is not worth a replay.
    auto best = storage.bestScore(account->id, endpoints.board);
    if (!best) return internalError(best.error());
    // The scores must be equal, so the score has to be stored before its record is uploaded: with
    // 1200 stored, records of 1100 and 1300 are both refused.
    if (*best != summary->postedScore)
        return refused(400, "The run record's score " + std::to_string(summary->postedScore) +
                                " is not your best on this board");
    if (!verifier->submit({account->id, endpoints.board, summary->postedScore, request.body}))
        return ApiError{503, "Too many run records are waiting to be verified", {}, kQueueFullRetrySeconds};
    return successReply(202, "Record queued");
}

ApiResult<Reply> download(Storage& storage, const BoardEndpoints& endpoints, const HttpRequest& request) {
    // The wildcard route matches only a non-empty last segment, and that segment is the user name.
    const std::string username = request.path.substr(request.path.rfind('/') + 1);
    const ApiError none = refused(404, "No verified run");
    // A name that breaks the account rules gets the same 404 as a name without a verified run, and
    // storage is not asked.
    if (usernameProblem(username)) return none;
    auto record = storage.verifiedRun(endpoints.board, username);
    // There are two layers here: the outer result tells whether storage answered, the inner value
    // whether it has a run.
    if (!record) return internalError(record.error());
    if (!*record) return none;
    return Reply{200, std::move(**record), "application/octet-stream", {}};
}

} // namespace

std::vector<Route> runRecordRoutes(Accounts& accounts, Storage& storage, RecordVerifier* verifier) {
    std::vector<Route> routes;
    for (const BoardEndpoints& endpoints : kBoards) {
        // The handlers outlive this call, so accounts, storage and the verifier must live as long
        // as the routes do. The loop variable `endpoints` is captured by copy, which gives each
        // handler its own board.
        routes.push_back({"POST", endpoints.recordPath, FailureShape::Msg,
                          [&accounts, &storage, verifier, endpoints](const HttpRequest& request) {
                              return upload(accounts, storage, verifier, endpoints, request);
                          },
                          Speed::Quick, kMaxRunRecordBytes});
        routes.push_back(
            {"GET", std::string(endpoints.recordPath) + "/*", FailureShape::Msg,
             [&storage, endpoints](const HttpRequest& request) { return download(storage, endpoints, request); }});
    }
    return routes;
}

} // namespace quorzy::backend
