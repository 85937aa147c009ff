#pragma once
// One client connection of the HTTP front: reads requests one after another, each within the limits and
// its deadline, hands them to the routes (the slow ones to the slow threads) and writes the replies.

#include "server/backend/HttpServer.h"
#include "server/backend/LogBatch.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace quorzy::backend {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

// Every member runs on the thread of the connection's event loop.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    // Bound to its loop's own executor type rather than a type-erased one, which each operation would copy.
    using Executor = boost::asio::io_context::executor_type;
    using Socket = boost::asio::basic_stream_socket<tcp, Executor>;

    HttpConnection(Socket socket, HttpServer::Core& core, LogBatch& log);

    ~HttpConnection();

    Executor executor() { return stream_.get_executor(); }

    void start();

    // The server is stopping: a connection between requests closes now, one being answered after the reply.
    void stop();

private:
    enum class Phase { Reading, Handling, Writing, Draining };

    // Waits for the first byte of the next request on a kept-alive connection; the request's own deadline
    // starts with it.
    void awaitRequest();
    void readHeader();
    void onHeader(beast::error_code error);
    void readBody();
    void onReadError(beast::error_code error);
    HttpRequest headerOnly() const;
    void onRequest();
    void dispatch(HttpRequest request);
    void refuse(int status, HttpRequest request);
    void refuse(int status) { refuse(status, headerOnly()); }

    void answer(const HttpRequest& request, Reply reply);

    // Ends the sending side, then reads (and drops) what the client still sends for a short while, so that
    // it can read the reply before the connection goes.
    void closeAfterReply();
    void drain();
    void close();

    beast::basic_stream<tcp, Executor> stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::empty_body> continue_;
    http::response<http::string_body> response_;
    std::string head_; // response_'s status line and fields, as written
    HttpServer::Core& core_;
    LogBatch& log_;
    std::string address_;
    Phase phase_ = Phase::Reading;
    unsigned version_ = 11;
    int served_ = 0;
    bool keepAlive_ = false;
    bool stopping_ = false;
    std::size_t drained_ = 0;
    std::size_t bodyLimit_ = 0; // of the request being read
    std::array<char, 16 * 1024> scratch_;
};

} // namespace quorzy::backend
