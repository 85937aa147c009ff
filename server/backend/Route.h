#pragma once
// One endpoint: method, path, the failure shape the game reads there, the handler, whether it is slow and
// how large a body it takes. A path ending in "/*" takes any one segment in its place (a user name).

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
    std::size_t maxBodyBytes = 0; // 0: the server's limit for every request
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
class RecordVerifier;
// verifier may be null: this server then refuses uploads with 503.
std::vector<Route> runRecordRoutes(Accounts& accounts, Storage& storage, RecordVerifier* verifier);

} // namespace quorzy::backend
