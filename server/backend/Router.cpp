#include "server/backend/Router.h"

#include "server/backend/Log.h"

#include <exception>

namespace quorzy::backend {

namespace {

void write(const Reply& reply, httplib::Response& response) {
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) response.set_header(name, value);
    response.set_content(reply.body, reply.contentType.c_str());
}

std::string statusText(int status) {
    switch (status) {
    case 400: return "The request is malformed";
    case 404: return "There is no such endpoint";
    case 405: return "This endpoint does not take this method";
    case 413: return "The request body is larger than 64 KiB";
    case 414: return "The request path is too long";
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

const std::vector<Route>* Router::routesFor(const std::string& path) const {
    const auto it = byPath_.find(path);
    return it == byPath_.end() ? nullptr : &it->second;
}

void Router::handle(const httplib::Request& request, httplib::Response& response) const {
    const std::vector<Route>* routes = routesFor(normalisedPath(request.path));
    if (!routes) return write(failureReply(FailureShape::ErrorList, {404, statusText(404), {}, 0}), response);
    const Route* route = nullptr;
    std::string allowed;
    for (const Route& candidate : *routes) {
        if (candidate.method == request.method) route = &candidate;
        allowed += (allowed.empty() ? "" : ", ") + candidate.method;
    }
    if (!route) {
        Reply reply = failureReply(routes->front().failureShape, {405, statusText(405), {}, 0});
        reply.headers.emplace_back("Allow", allowed);
        return write(reply, response);
    }
    try {
        auto outcome = route->handler(request);
        write(outcome ? *outcome : failureReply(route->failureShape, outcome.error()), response);
    } catch (const std::exception& e) {
        write(failureReply(route->failureShape, internalError(Error{route->path + ": " + e.what()})), response);
    } catch (...) {
        write(failureReply(route->failureShape, internalError(Error{route->path + ": unknown exception"})), response);
    }
}

void Router::fillFailureBody(const httplib::Request& request, httplib::Response& response) const {
    if (!response.body.empty()) return;
    const std::vector<Route>* routes = routesFor(normalisedPath(request.path));
    const FailureShape shape = routes ? routes->front().failureShape : FailureShape::ErrorList;
    write(failureReply(shape, {response.status, statusText(response.status), {}, 0}), response);
}

} // namespace quorzy::backend
