/*
 * Reads the session token from the request's x-auth-token header.
 */
#include "server/backend/Route.h"

namespace quorzy::backend {

std::string authToken(const HttpRequest& request) { return request.header("x-auth-token"); }

} // namespace quorzy::backend
