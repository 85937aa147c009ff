/*
 * Joins the address, method, path, status and body size with spaces, passing each text taken from
 * the request through sanitizedForLog first.
 */
#include "server/backend/RequestLog.h"

#include "server/backend/Log.h"

namespace quorzy::backend {

std::string requestLogLine(const HttpRequest& request, const Reply& reply) {
    return sanitizedForLog(request.remoteAddress, 64) + " " + sanitizedForLog(request.method, 16) + " " +
           sanitizedForLog(request.path) + " " + std::to_string(reply.status) + " " +
           std::to_string(reply.body.size()) + "B";
}

} // namespace quorzy::backend
