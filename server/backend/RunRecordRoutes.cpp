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
    auto summary = summarizeRunRecord(body);
    if (!summary) return refused(summary.error().foreignFormat ? 409 : 400, summary.error().reason);
    if (summary->build != verifier.build())
        return refused(409, "The run record was played on build " + summary->build + "; this server verifies build " +
                                verifier.build());
    if (summary->mode != endpoints.mode)
        return refused(400, "The run record is of mode \"" + summary->mode + "\", not this board's");
    if (summary->invincible) return refused(400, "The run record is of an invincible run");
    return std::move(*summary);
}

Reply recordReply(std::string record) { return Reply{200, std::move(record), "application/octet-stream", {}}; }

} // namespace

std::vector<Route> runRecordRoutes(Accounts& accounts, Storage& storage, RecordVerifier* verifier) {
    std::vector<Route> routes;
    for (const BoardEndpoints& endpoints : kBoards) {
        routes.push_back({"POST", endpoints.recordPath, FailureShape::Msg,
                          [&accounts, verifier, endpoints](const HttpRequest& request) -> ApiResult<Reply> {
                              QUORZY_TRY(account, accounts.authenticate(authToken(request)));
                              if (!verifier)
                                  return ApiError{503, "Run records are not verified on this server", {}, 60};
                              QUORZY_TRY(summary, acceptable(request.body, endpoints, *verifier));
                              if (!verifier->submit({account->id, endpoints.board, summary->postedScore, request.body}))
                                  return ApiError{503,
                                                  "Too many run records are waiting to be verified",
                                                  {},
                                                  kQueueFullRetrySeconds};
                              return successReply(202, "Record queued");
                          },
                          Speed::Quick, kMaxRunRecordBytes});
        routes.push_back({"GET", std::string(endpoints.recordPath) + "/*", FailureShape::Msg,
                          [&storage, endpoints](const HttpRequest& request) -> ApiResult<Reply> {
                              const std::string username = request.path.substr(request.path.rfind('/') + 1);
                              const ApiError none = refused(404, "No verified run");
                              if (usernameProblem(username)) return none;
                              auto record = storage.verifiedRun(endpoints.board, username);
                              if (!record) return internalError(record.error());
                              if (!*record) return none;
                              return recordReply(std::move(**record));
                          }});
    }
    return routes;
}

} // namespace quorzy::backend
