#pragma once
// The log line of one request: address, method, path, status and size. Bodies, query strings and headers
// stay out, so passwords, tokens and reset links never reach the log.

#include <httplib.h>

#include <string>

namespace quorzy::backend {

std::string requestLogLine(const httplib::Request& request, const httplib::Response& response);

} // namespace quorzy::backend
