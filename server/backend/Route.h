#pragma once
// One endpoint: method, path, the failure shape the game reads there, the handler and whether it is slow.

#include "server/backend/Clock.h"
#include "server/backend/HttpReply.h"
#include "server/backend/HttpRequest.h"
#include "server/backend/JsonRequest.h"

#include <functional>
#include <string>
#include <vector>

namespace quorzy::backend {

class Accounts;
class BoardReplies;
class Storage;

using RouteHandler = std::function<ApiResult<Reply>(const HttpRequest&)>;

// A slow route hashes a password: it runs on the slow threads so that it never delays the quick ones.
enum class Speed { Quick, Slow };

struct Route {
    std::string method;
    std::string path;
    FailureShape failureShape;
    RouteHandler handler;
    Speed speed = Speed::Quick;
};

// The session token the game sends; empty when the header is missing.
std::string authToken(const HttpRequest& request);

// The body as one of the request messages.
template <class Message> ApiResult<Message> decodeBody(const HttpRequest& request) {
    QUORZY_TRY(body, parseJsonObject(request.body));
    return Message::decode(*body);
}

std::vector<Route> accountRoutes(Accounts& accounts, BoardReplies& boards);
std::vector<Route> passwordResetRoutes(Accounts& accounts);
std::vector<Route> gameRoutes(Accounts& accounts, Storage& storage, BoardReplies& boards, Clock clock);
std::vector<Route> serviceRoutes(Storage& storage, std::string latestVersion);

} // namespace quorzy::backend
