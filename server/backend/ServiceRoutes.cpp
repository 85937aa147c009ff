/*
 * Builds two routes that need no account: the latest version, answered from a string the handler
 * owns, and a health check that pings storage, which must outlive the routes.
 */
#include "server/backend/Log.h"
#include "server/backend/Route.h"
#include "server/backend/Storage.h"

namespace quorzy::backend {

std::vector<Route> serviceRoutes(Storage& storage, std::string latestVersion) {
    return {
        {"GET", "/api/version/get", FailureShape::Message,
         [version = std::move(latestVersion)](const HttpRequest&) -> ApiResult<Reply> {
             return jsonReply(200, {{"success", true}, {"version", version}});
         }},
        {"GET", "/health", FailureShape::Message,
         [&storage](const HttpRequest&) -> ApiResult<Reply> {
             auto pinged = storage.ping();
             if (!pinged) {
                 // The cause goes to the log only; the client gets a general message and a retry
                 // delay of 5 seconds.
                 logLine("health check failed: " + pinged.error().message);
                 return ApiError{503, "The database does not answer", {}, 5};
             }
             return jsonReply(200, {{"success", true}, {"status", "ok"}});
         }},
    };
}

} // namespace quorzy::backend
