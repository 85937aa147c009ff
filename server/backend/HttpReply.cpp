/*
 * Turns results into replies: JSON or HTML bodies for routes that succeed, and JSON failures in
 * the shape an endpoint uses. An internal Error passes through two steps, first internalError(),
 * which logs the cause and words a neutral ApiError, then failureReply(), which makes the Reply.
 */
#include "server/backend/HttpReply.h"

#include "server/backend/Log.h"

namespace quorzy::backend {

namespace {

nlohmann::json refusalBody(FailureShape shape, const ApiError& error) {
    nlohmann::json body = {{"success", false}};
    switch (shape) {
    // The explicit array keeps "errors" a list; the bare braces of the next case make an object.
    case FailureShape::ErrorList: body["errors"] = nlohmann::json::array({{{"msg", error.msg}}}); break;
    case FailureShape::ErrorObject: body["errors"] = {{"msg", error.msg}}; break;
    case FailureShape::Msg: body["msg"] = error.msg; break;
    case FailureShape::Message: body["message"] = error.msg; break;
    }
    // An unset value leaves "data" out altogether, while a set false is still sent.
    if (error.alreadyHaveSession) body["data"] = {{"alreadyHaveSession", *error.alreadyHaveSession}};
    return body;
}

} // namespace

Reply jsonReply(int status, const nlohmann::json& body) { return Reply{status, body.dump(), "application/json", {}}; }

Reply successReply(int status, const std::string& msg) { return jsonReply(status, {{"success", true}, {"msg", msg}}); }

Reply htmlReply(int status, std::string html) { return Reply{status, std::move(html), "text/html; charset=utf-8", {}}; }

bool isServerFault(int status) { return status == 500 || status == 503; }

Reply failureReply(FailureShape shape, const ApiError& error) {
    Reply reply =
        jsonReply(error.status, isServerFault(error.status) ? nlohmann::json(error.msg) : refusalBody(shape, error));
    // Of the errors made by internalError(), the 503 carries 5 seconds and gets the header; the
    // 500 carries 0 and does not.
    if (error.retryAfterSeconds > 0) reply.headers.emplace_back("Retry-After", std::to_string(error.retryAfterSeconds));
    return reply;
}

ApiError internalError(const Error& cause) {
    if (cause.unavailable) {
        logLine("unavailable: " + cause.message);
        return ApiError{503, "The server cannot reach its data right now. Please try again in a moment.", {}, 5};
    }
    logLine("internal error: " + cause.message);
    return ApiError{500, "The server had a problem. Please try again later.", {}, 0};
}

} // namespace quorzy::backend
