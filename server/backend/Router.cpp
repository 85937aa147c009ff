/*
 * Groups the routes by path and then picks one by method, so an unknown path gives 404 and a known
 * path with another method gives 405. Every path lookup goes through routesFor, so the slow check,
 * the body limit, the handling and the refusals agree on which endpoint a path means. The
 * constructor fills the table and the const methods only read it; the route pointers they pass
 * around point into it.
 */
#include "server/backend/Router.h"

#include "server/backend/Log.h"

#include <algorithm>
#include <exception>

namespace quorzy::backend {

namespace {

std::string statusText(int status, std::size_t bodyLimit = 0) {
    switch (status) {
    case 400: return "The request is malformed";
    case 404: return "There is no such endpoint";
    case 405: return "This endpoint does not take this method";
    case 413: return "The request body is larger than " + std::to_string(bodyLimit / 1024) + " KiB";
    case 415: return "The request body's encoding is not supported; send it as is, or with gzip";
    case 431: return "The request's header fields are too large";
    case 503: return "The server is busy or stopping. Please try again in a moment.";
    default: return "The request failed";
    }
}

} // namespace

Router::Router(std::vector<Route> routes, std::size_t defaultBodyBytes) : defaultBodyBytes_(defaultBodyBytes) {
    // The key is copied from route.path before push_back moves the route. Routes that share a path
    // keep their order, and the first one's failure shape serves the 405 reply and the refusals.
    for (Route& route : routes) byPath_[route.path].push_back(std::move(route));
}

std::string Router::normalisedPath(std::string_view path) {
    const auto first = path.find_first_not_of('/');
    if (first == std::string_view::npos) return "/";
    return "/" + std::string(path.substr(first));
}

const std::vector<Route>* Router::routesFor(std::string_view path) const {
    const auto first = path.find_first_not_of('/');
    // `normal` may be a view of this string, so it has to outlive both lookups. "//health" has
    // first = 2 and becomes "/health" by substr(1) without a copy; "health" and "///" are copied,
    // the latter as "/".
    std::string copied;
    // From the last of the leading slashes on, the path is already in its normalised form.
    const std::string_view normal =
        first == 0 || first == std::string_view::npos ? (copied = normalisedPath(path)) : path.substr(first - 1);
    auto it = byPath_.find(normal);
    if (it == byPath_.end()) {
        // A route whose path ends in "/*" takes any last segment.
        const auto slash = normal.rfind('/');
        if (slash > 0 && slash + 1 < normal.size()) it = byPath_.find(std::string(normal.substr(0, slash)) + "/*");
    }
    return it == byPath_.end() ? nullptr : &it->second;
}

const Route* Router::routeFor(const std::vector<Route>* routes, std::string_view method) {
    // HEAD is GET without the body, which the HTTP front leaves out.
    if (method == "HEAD") method = "GET";
    if (routes)
        for (const Route& candidate : *routes)
            if (candidate.method == method) return &candidate;
    return nullptr;
}

bool Router::isSlow(const HttpRequest& request) const {
    const Route* route = routeFor(routesFor(request.path), request.method);
    return route && route->speed == Speed::Slow;
}

std::size_t Router::bodyLimit(std::string_view path) const {
    std::size_t limit = defaultBodyBytes_;
    // A route's own limit can raise the default but not lower it.
    if (const std::vector<Route>* routes = routesFor(path))
        for (const Route& route : *routes) limit = std::max(limit, route.maxBodyBytes);
    return limit;
}

Reply Router::handle(const HttpRequest& request) const {
    const std::vector<Route>* routes = routesFor(request.path);
    if (!routes) return failureReply(FailureShape::ErrorList, {404, statusText(404), {}, 0});
    const Route* route = routeFor(routes, request.method);
    if (!route) {
        std::string allowed;
        for (const Route& candidate : *routes) allowed += (allowed.empty() ? "" : ", ") + candidate.method;
        Reply reply = failureReply(routes->front().failureShape, {405, statusText(405), {}, 0});
        reply.headers.emplace_back("Allow", allowed);
        return reply;
    }
    // Handlers return the failures they expect as errors; whatever they throw instead is reported
    // under the route's path as an internal error.
    try {
        auto outcome = route->handler(request);
        return outcome ? std::move(*outcome) : failureReply(route->failureShape, outcome.error());
    } catch (const std::exception& e) {
        return failureReply(route->failureShape, internalError(Error{route->path + ": " + e.what()}));
    } catch (...) {
        return failureReply(route->failureShape, internalError(Error{route->path + ": unknown exception"}));
    }
}

Reply Router::refusal(int status, std::string_view path) const {
    const std::vector<Route>* routes = routesFor(path);
    // An unknown path has no failure shape of its own, so it gets the same one as the 404 in
    // handle.
    const FailureShape shape = routes ? routes->front().failureShape : FailureShape::ErrorList;
    ApiError error{status, statusText(status, bodyLimit(path)), {}, 0};
    if (status == 503) error.retryAfterSeconds = 1;
    return failureReply(shape, error);
}

} // namespace quorzy::backend
