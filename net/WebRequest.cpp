/*
 * Runs each web request as a sequence on the host component: check that the network is reachable,
 * send, wait until the request is done, then call at most one of the two handlers. The
 * constructors and postBytes differ in how they prepare the request and share the two sequences
 * below. The handle of the started sequence is kept so that Stop can end it.
 */
#include "net/WebRequest.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace quorzy {

namespace {

constexpr const char* kNoNetwork = "Internet not connected";

// `built` is empty when the request could not be made; it is then not sent, and no callback runs.
engine::Sequence ToSendWebRequest(engine::WebClient& web, std::string url, std::optional<engine::HttpRequest> built,
                                  OnText onSuccess, OnFail onFail) {
    // Comes before the test of `built`, so being offline is reported even for a request that could
    // not be made. The URL is passed separately because `built` may be empty.
    if (!web.networkReachable(url)) {
        if (onFail) onFail(kNoNetwork, RequestOutcome::ConnectionError);
        co_return;
    }
    if (!built) co_return;
    // The request lives in the coroutine's frame, so the reference captured by the wait and the
    // reply read afterwards stay valid across suspension.
    engine::PlatformRequest request(web, std::move(*built));
    co_await engine::until([&request] { return request.done(); });
    const engine::HttpReply& reply = request.reply();
    if (reply.outcome == RequestOutcome::ConnectionError) {
        if (onFail) onFail(reply.error, reply.outcome);
    } else if (reply.outcome == RequestOutcome::ProtocolError) {
        // A protocol error hands on the reply body, where the backend puts its explanation; a
        // connection error has only the transport's own message.
        if (onFail) onFail(reply.body, reply.outcome);
    } else if (onSuccess) {
        onSuccess(reply.body);
    }
}

engine::Sequence ToSendTextureWebRequest(engine::WebClient& web, std::string url, OnImage onSuccess, OnFail onFail) {
    if (!web.networkReachable(url)) {
        if (onFail) onFail(kNoNetwork, RequestOutcome::ConnectionError);
        co_return;
    }
    engine::HttpRequest get;
    get.url = std::move(url);
    get.decodeImage = true;
    engine::PlatformRequest request(web, std::move(get));
    co_await engine::until([&request] { return request.done(); });
    const engine::HttpReply& reply = request.reply();
    // Success also requires a decoded image. Without one, onFail receives the error text with the
    // outcome still Success, so a handler cannot take the outcome alone as proof of a refusal.
    if (reply.outcome == RequestOutcome::Success && reply.image) {
        const engine::Image& texture = *reply.image;
        const engine::Vec2 size{static_cast<float>(texture.width), static_cast<float>(texture.height)};
        if (onSuccess) onSuccess(WebImage{texture, {0, 0}, size, {0, 0}});
    } else if (onFail) {
        // An answer that does not decode is reported as a failure: there is no image to hand on.
        onFail(reply.outcome == RequestOutcome::ProtocolError ? reply.body : reply.error, reply.outcome);
    }
}

} // namespace

// `url` is copied into the sequence and not moved, because buildRequest reads it in the same
// argument list and the order of evaluation is unspecified.
WebRequest::WebRequest(engine::Component& host, std::optional<RequestData> data, std::string url, std::string token,
                       RequestMethod method, EncodeMethod encode, OnText onSuccess, OnFail onFail)
    : sequence(
          host.startSequence(ToSendWebRequest(host.engine().web(), url, buildRequest(data, url, token, method, encode),
                                              std::move(onSuccess), std::move(onFail)))) {}

// Delegates with an empty token, for which buildRequest adds no "x-auth-token" header.
WebRequest::WebRequest(engine::Component& host, std::optional<RequestData> data, std::string url, RequestMethod method,
                       EncodeMethod encode, OnText onSuccess, OnFail onFail)
    : WebRequest(host, std::move(data), std::move(url), std::string(), method, encode, std::move(onSuccess),
                 std::move(onFail)) {}

WebRequest::WebRequest(engine::Component& host, std::string url, OnImage onSuccess, OnFail onFail)
    : sequence(host.startSequence(
          ToSendTextureWebRequest(host.engine().web(), std::move(url), std::move(onSuccess), std::move(onFail)))) {}

WebRequest::WebRequest(engine::SequenceHandle started) : sequence(std::move(started)) {}

// Bypasses buildRequest, so the bytes go out as they are, under the given content type and with no
// field encoding.
WebRequest WebRequest::postBytes(engine::Component& host, std::string url, const std::string& token, std::string bytes,
                                 std::string contentType, OnText onSuccess, OnFail onFail) {
    engine::HttpRequest post;
    post.method = "POST";
    // A copy, since `url` is still needed for the reachability check and is moved into the
    // sequence below.
    post.url = url;
    post.body = std::move(bytes);
    post.contentType = std::move(contentType);
    if (!token.empty()) post.headers.emplace_back("x-auth-token", token);
    return WebRequest(host.startSequence(ToSendWebRequest(host.engine().web(), std::move(url), std::move(post),
                                                          std::move(onSuccess), std::move(onFail))));
}

void WebRequest::Stop(engine::Component& /*host: the sequence knows its runner*/) { sequence.stop(); }

} // namespace quorzy
