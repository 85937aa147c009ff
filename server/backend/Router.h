#pragma once
// Finds the route of a request by method and path and turns its outcome into the HTTP response. The game
// joins its base URL and the path without removing a slash, so any run of leading slashes counts as one.

#include "server/backend/Route.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorzy::backend {

class Router {
public:
    explicit Router(std::vector<Route> routes);

    // Never throws: a handler that throws answers 500.
    void handle(const httplib::Request& request, httplib::Response& response) const;
    // Fills in a JSON body for failures that the HTTP layer answered on its own (oversize body, bad request
    // line), in the shape of the endpoint that was asked for.
    void fillFailureBody(const httplib::Request& request, httplib::Response& response) const;

    static std::string normalisedPath(std::string_view path);

private:
    const std::vector<Route>* routesFor(const std::string& path) const;

    std::unordered_map<std::string, std::vector<Route>> byPath_;
};

} // namespace quorzy::backend
