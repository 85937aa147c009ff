/*
 * Drives one client socket as a chain of asynchronous steps: header, body, handling, reply, then
 * either the next request or a short drain and close. Each pending operation holds a shared_ptr to
 * the connection, so the object lives while something is outstanding and is destroyed once the
 * last handler lets go. phase_ and stopping_ decide whether a server stop can close the socket at
 * once or a reply is still owed. Slow requests leave the event loop's thread and post their reply
 * back to it, so the connection's changing state stays on one thread.
 */
#include "server/backend/HttpConnection.h"

#include "server/backend/BodyDecoding.h"
#include "server/backend/HttpServerCore.h"
#include "server/backend/Log.h"
#include "server/backend/RequestLog.h"
#include "server/backend/ResponseHead.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <array>

namespace quorzy::backend {

namespace {

// After a refusal the client may still be sending; reading a little of it lets the refusal arrive before
// the connection closes (closing with unread data would reset it and lose the reply).
constexpr std::size_t kDrainBytes = 1024 * 1024;
constexpr auto kDrainTime = std::chrono::milliseconds(500);

} // namespace

// The buffer may grow to the largest header block plus the largest body plus 4096 bytes; a read
// that needs more ends in buffer_overflow, which onReadError() answers with 431.
HttpConnection::HttpConnection(Socket socket, HttpServer::Core& core, LogBatch& log)
    : stream_(std::move(socket)), buffer_(core.limits.headerBytes + core.limits.largestBodyBytes + 4096), core_(core),
      log_(log) {
    beast::error_code ignored;
    stream_.socket().set_option(tcp::no_delay(true), ignored);
    const tcp::endpoint remote = stream_.socket().remote_endpoint(ignored);
    // remote_endpoint fails when the client has already gone; the log then shows "?" and
    // construction goes on.
    address_ = ignored ? "?" : remote.address().to_string();
}

// remove() needs only the raw pointer as a key: by now the weak handle in the core's list has
// expired. An empty list therefore means that the listed connections are destroyed, not just
// closed.
HttpConnection::~HttpConnection() { core_.remove(this); }

void HttpConnection::start() {
    // Cannot move into the constructor: weak_from_this() is empty until a shared_ptr owns the
    // object. The list gets a weak handle so that it does not keep the connection alive.
    core_.add(this, weak_from_this());
    stream_.expires_after(core_.limits.requestTime);
    readHeader();
}

void HttpConnection::stop() {
    stopping_ = true;
    // Closing makes the pending read fail, and its handler then drops the last reference. Reading
    // also covers a half-arrived request, which is given up. In the other phases the flag alone is
    // enough, as answer() and the write handler look at it.
    if (phase_ == Phase::Reading || phase_ == Phase::Draining) close();
}

void HttpConnection::awaitRequest() {
    phase_ = Phase::Reading;
    // A client may send its next request without waiting for the reply, so part of it can already
    // be here from the last read. Waiting on the socket first could then stall until the idle
    // deadline.
    if (buffer_.size() > 0) {
        stream_.expires_after(core_.limits.requestTime);
        return readHeader();
    }
    stream_.expires_after(core_.limits.keepAliveIdle);
    stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code error, std::size_t n) {
        if (error) return self->close();
        self->buffer_.commit(n);
        self->stream_.expires_after(self->core_.limits.requestTime);
        self->readHeader();
    });
}

void HttpConnection::readHeader() {
    phase_ = Phase::Reading;
    // A parser serves one message only, so each request gets a new one.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(core_.limits.headerBytes));
    // The route's own limit is known once the path is read; until then the largest any route takes.
    parser_->body_limit(core_.limits.largestBodyBytes);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->onHeader(error); });
}

void HttpConnection::onHeader(beast::error_code error) {
    if (error) return onReadError(error);
    // The minimum keeps a route from asking for more than the buffer was sized for.
    bodyLimit_ = std::min(core_.handlers.bodyLimit(headerOnly().path), core_.limits.largestBodyBytes);
    // A declared length is refused before any of the body is read: with a limit of 1000, 1001 gets
    // a 413 and 1000 passes. A chunked body declares none and is caught by the parser's limit
    // while it arrives.
    if (parser_->content_length() && *parser_->content_length() > bodyLimit_) return refuse(413);
    parser_->body_limit(bodyLimit_);
    // A request without a body is complete as soon as its header is.
    if (parser_->is_done()) return onRequest();
    if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
        // The client holds its body back until this interim reply arrives. The message is a member
        // because it must outlive the asynchronous write.
        continue_ = {http::status::continue_, 11};
        return http::async_write(stream_, continue_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->close();
            self->readBody();
        });
    }
    readBody();
}

void HttpConnection::readBody() {
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) return self->onReadError(error);
        self->onRequest();
    });
}

void HttpConnection::onReadError(beast::error_code error) {
    // These errors belong to the HTTP category as well, so they must be picked out before the
    // general 400 below.
    if (error == http::error::header_limit || error == http::error::buffer_overflow) return refuse(431);
    if (error == http::error::body_limit) return refuse(413);
    if (error == beast::error::timeout) {
        logLine(sanitizedForLog(address_, 64) + " closed: the request did not arrive whole in time");
        return close();
    }
    // A parse error answers 400; a connection that ended or failed has nobody left to answer.
    if (error.category() == http::make_error_code(http::error::bad_target).category() &&
        error != http::error::end_of_stream && error != http::error::partial_message)
        return refuse(400);
    close();
}

// Works before the body has arrived, which is when the body limit is looked up and most refusals
// are made. For the target "/a%20b?x=1" the path is "/a b"; without a parser only the address is
// filled in.
HttpRequest HttpConnection::headerOnly() const {
    HttpRequest request;
    request.remoteAddress = address_;
    if (!parser_) return request;
    const auto& message = parser_->get();
    request.method = std::string(message.method_string());
    const std::string_view target(message.target().data(), message.target().size());
    request.path = HttpRequest::percentDecoded(target.substr(0, target.find('?')), false);
    return request;
}

void HttpConnection::onRequest() {
    auto& message = parser_->get();
    HttpRequest request = headerOnly();
    const std::string_view target(message.target().data(), message.target().size());
    if (const auto question = target.find('?'); question != std::string_view::npos)
        request.query = std::string(target.substr(question + 1));
    for (const auto& field : message)
        request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    // With keepAliveRequests at 100, the hundredth request raises served_ to 100, the comparison
    // fails and its reply is the last on this connection.
    keepAlive_ =
        message.keep_alive() && ++served_ < core_.limits.keepAliveRequests && core_.limits.keepAliveIdle.count() > 0;
    version_ = message.version();
    // The parser counted the body's bytes as sent; the limit goes along because undoing an
    // encoding can make them more.
    auto body = decodedBody(request.header("Content-Encoding"), std::move(message.body()), bodyLimit_);
    if (!body) return refuse(body.error().status, std::move(request));
    request.body = std::move(*body);
    dispatch(std::move(request));
}

void HttpConnection::dispatch(HttpRequest request) {
    phase_ = Phase::Handling;
    if (!core_.handlers.isSlow(request)) {
        Reply reply = core_.handlers.handle(request);
        return answer(request, std::move(reply));
    }
    // Both closures and the posted answer need the request after this function has returned, so
    // they share one copy.
    auto shared = std::make_shared<HttpRequest>(std::move(request));
    auto self = shared_from_this();
    // Runs on a slow thread, hence the post back to the connection's loop. The captured self also
    // keeps the raw this in the closures below valid.
    const auto deliver = [self, shared](Reply reply) {
        boost::asio::post(self->stream_.get_executor(), [self, shared, reply = std::move(reply)]() mutable {
            self->answer(*shared, std::move(reply));
        });
    };
    const bool queued =
        core_.slowWork.tryPost({[this, shared, deliver] { deliver(core_.handlers.handle(*shared)); },
                                [this, shared, deliver] { deliver(core_.handlers.refusal(503, shared->path)); }});
    // Already on the loop's thread here, so the 503 is written directly.
    if (!queued) answer(*shared, core_.handlers.refusal(503, shared->path));
}

void HttpConnection::refuse(int status, HttpRequest request) {
    // Part of the body may be unread, so the start of a next request could not be found.
    keepAlive_ = false;
    answer(request, core_.handlers.refusal(status, request.path));
}

void HttpConnection::answer(const HttpRequest& request, Reply reply) {
    log_.add(requestLogLine(request, reply));
    phase_ = Phase::Writing;
    if (stopping_) keepAlive_ = false;
    response_ = {};
    response_.version(version_);
    response_.result(static_cast<unsigned>(reply.status));
    response_.set(http::field::content_type, reply.contentType);
    // set() replaces, so a header from the handler wins over the same field set above, and the
    // last of two equal names stays.
    for (const auto& [name, value] : reply.headers) response_.set(name, value);
    response_.body() = std::move(reply.body);
    response_.keep_alive(keepAlive_);
    // Takes Content-Length from the body, so it must run after the body is set and before HEAD
    // clears it: a 120-byte page still announces 120.
    response_.prepare_payload();
    // A HEAD reply announces the length of the body it leaves out.
    if (request.method == "HEAD") response_.body().clear();
    head_.clear();
    appendResponseHead(head_, response_.base());
    // The buffers only point into head_ and response_; neither may change until the write has
    // completed.
    const std::array<boost::asio::const_buffer, 2> parts{boost::asio::buffer(head_),
                                                         boost::asio::buffer(response_.body())};
    stream_.expires_after(core_.limits.requestTime);
    boost::asio::async_write(stream_, parts, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) return self->close();
        // stop() may have come during the write, after answer() had already announced keep-alive.
        if (self->keepAlive_ && !self->stopping_) return self->awaitRequest();
        self->closeAfterReply();
    });
}

void HttpConnection::closeAfterReply() {
    phase_ = Phase::Draining;
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    // Set once and not renewed by drain(), so a client that keeps trickling data cannot stretch
    // the wait.
    stream_.expires_after(kDrainTime);
    drain();
}

void HttpConnection::drain() {
    if (stopping_ || drained_ >= kDrainBytes) return close();
    stream_.async_read_some(boost::asio::buffer(scratch_),
                            [self = shared_from_this()](beast::error_code error, std::size_t n) {
                                if (error) return self->close();
                                self->drained_ += n;
                                self->drain();
                            });
}

// May run more than once for a connection, as a cancelled operation's handler can call it again;
// errors are ignored for that reason.
void HttpConnection::close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
}

} // namespace quorzy::backend
