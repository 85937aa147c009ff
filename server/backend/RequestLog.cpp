#include "server/backend/RequestLog.h"

#include "server/backend/Log.h"

namespace quorzy::backend {

std::string requestLogLine(const httplib::Request& request, const httplib::Response& response) {
    return sanitizedForLog(request.remote_addr, 64) + " " + sanitizedForLog(request.method, 16) + " " +
           sanitizedForLog(request.path) + " " + std::to_string(response.status) + " " +
           std::to_string(response.body.size()) + "B";
}

} // namespace quorzy::backend
