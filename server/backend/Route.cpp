#include "server/backend/Route.h"

namespace quorzy::backend {

std::string authToken(const httplib::Request& request) { return request.get_header_value("x-auth-token"); }

} // namespace quorzy::backend
