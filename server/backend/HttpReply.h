#pragma once
// What a route hands back: a reply, or an ApiError that becomes a JSON failure body with a status of 400 or
// above. A refusal of the request is an object in the shape the game reads for that endpoint, with
// "success": false. A fault of the server itself (500, 503) is a JSON string instead: the game reads no
// "success" from it, so it cannot take a passing fault for a refused session and drop the login.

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

template <class T> using ApiResult = Result<T, ApiError>;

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
Reply failureReply(FailureShape shape, const ApiError& error);
// 500 and 503: the server's own state, not the request, is at fault; a retry may work.
bool isServerFault(int status);

// Logs the cause for the operator and gives the player a plain 500 that reveals nothing inside, or a 503
// with Retry-After when the database or Redis is out of reach for now.
ApiError internalError(const Error& cause);

} // namespace quorzy::backend
