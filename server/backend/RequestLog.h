#pragma once
// The log line of one request: address, method, path, status and size. Bodies, query strings and headers
// stay out, so passwords, tokens and reset links never reach the log.

#include "server/backend/HttpReply.h"
#include "server/backend/HttpRequest.h"

#include <string>

namespace quorzy::backend {

std::string requestLogLine(const HttpRequest& request, const Reply& reply);

} // namespace quorzy::backend
