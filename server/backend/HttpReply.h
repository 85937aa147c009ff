#pragma once
// What a route hands back: a reply, or an ApiError that becomes a JSON failure body in the shape the game
// reads for that endpoint, always with a status of 400 or above.

#include "server/backend/Result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorzy::backend {

struct ApiError {
    int status = 400;
    std::string msg;                        // worded for the player
    std::optional<bool> alreadyHaveSession; // login failures only
    std::int64_t retryAfterSeconds = 0;     // set on 429
};

template <class T>
using ApiResult = Result<T, ApiError>;

// Where the game looks for the failure message of an endpoint.
enum class FailureShape {
    ErrorList,   // "errors": [{"msg": ...}]
    ErrorObject, // "errors": {"msg": ...}
    Msg,         // "msg": ...
    Message,     // "message": ...
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
};

Reply jsonReply(int status, const nlohmann::json& body);
// {"success": true, "msg": msg}
Reply successReply(int status, const std::string& msg);
Reply htmlReply(int status, std::string html);
// Every failure body also carries "success": false.
Reply failureReply(FailureShape shape, const ApiError& error);

// Logs the cause for the operator and gives the player a plain 500 that reveals nothing inside.
ApiError internalError(const Error& cause);

} // namespace quorzy::backend
