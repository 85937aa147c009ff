#include "server/backend/Router.h"

#include "server/backend/Log.h"

#include <exception>

namespace quorzy::backend {

namespace {

std::string statusText(int status) {
    switch (status) {
    case 400: return "The request is malformed";
    case 404: return "There is no such endpoint";
    case 405: return "This endpoint does not take this method";
    case 413: return "The request body is larger than 64 KiB";
    case 415: return "The request body's encoding is not supported; send it as is, or with gzip";
    case 431: return "The request's header fields are too large";
    case 503: return "The server is busy or stopping. Please try again in a moment.";
    default: return "The request failed";
    }
}

} // namespace

Router::Router(std::vector<Route> routes) {
    for (Route& route : routes) byPath_[route.path].push_back(std::move(route));
}

std::string Router::normalisedPath(std::string_view path) {
    const auto first = path.find_first_not_of('/');
    if (first == std::string_view::npos) return "/";
    return "/" + std::string(path.substr(first));
}

const std::vector<Route>* Router::routesFor(std::string_view path) const {
    const auto first = path.find_first_not_of('/');
    // From the last of the leading slashes on, the path is already in its normalised form.
    const auto it = first == 0 || first == std::string_view::npos ? byPath_.find(normalisedPath(path))
                                                                  : byPath_.find(path.substr(first - 1));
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
    const FailureShape shape = routes ? routes->front().failureShape : FailureShape::ErrorList;
    ApiError error{status, statusText(status), {}, 0};
    if (status == 503) error.retryAfterSeconds = 1;
    return failureReply(shape, error);
}

} // namespace quorzy::backend
