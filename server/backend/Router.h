#pragma once
// Finds the route of a request by method and path and turns its outcome into the HTTP reply. The game
// joins its base URL and the path without removing a slash, so any run of leading slashes counts as one.

#include "server/backend/Route.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorzy::backend {

class Router {
public:
    // defaultBodyBytes: the body limit of the routes that set none.
    Router(std::vector<Route> routes, std::size_t defaultBodyBytes);

    // Never throws: a handler that throws answers 500.
    Reply handle(const HttpRequest& request) const;
    bool isSlow(const HttpRequest& request) const;
    // The largest body the routes at this path take.
    std::size_t bodyLimit(std::string_view path) const;
    // The JSON failure for a request that the HTTP layer refused on its own (oversize body or header block,
    // malformed request, overload), in the shape of the endpoint that was asked for.
    Reply refusal(int status, std::string_view path) const;

    static std::string normalisedPath(std::string_view path);

private:
    // Looked up by the request's own path where it already is normalised, without copying it.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
    };

    const std::vector<Route>* routesFor(std::string_view path) const;
    static const Route* routeFor(const std::vector<Route>* routes, std::string_view method);

    std::unordered_map<std::string, std::vector<Route>, PathHash, std::equal_to<>> byPath_;
    std::size_t defaultBodyBytes_;
};

} // namespace quorzy::backend
