#pragma once
// One endpoint: method, path, the failure shape the game reads there and the handler.

#include "server/backend/Clock.h"
#include "server/backend/HttpReply.h"
#include "server/backend/JsonRequest.h"

#include <httplib.h>

#include <functional>
#include <string>
#include <vector>

namespace quorzy::backend {

class Accounts;
class Storage;

using RouteHandler = std::function<ApiResult<Reply>(const httplib::Request&)>;

struct Route {
    std::string method;
    std::string path;
    FailureShape failureShape;
    RouteHandler handler;
};

// The session token the game sends; empty when the header is missing.
std::string authToken(const httplib::Request& request);

// The body as one of the request messages.
template <class Message>
ApiResult<Message> decodeBody(const httplib::Request& request) {
    QUORZY_TRY(body, parseJsonObject(request.body));
    return Message::decode(*body);
}

std::vector<Route> accountRoutes(Accounts& accounts);
std::vector<Route> passwordResetRoutes(Accounts& accounts);
std::vector<Route> gameRoutes(Accounts& accounts, Storage& storage, Clock clock);
std::vector<Route> serviceRoutes(Storage& storage, std::string latestVersion);

} // namespace quorzy::backend
