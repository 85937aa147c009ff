#pragma once
// The HTTP front: an event-driven server that holds any number of connections on a few threads, reads each
// request within hard limits (header block, body, whole-request deadline) and hands it to the routes.
// A connection that is slow, oversized or idle costs a socket and a few kilobytes, never a thread.

#include "server/backend/HttpReply.h"
#include "server/backend/HttpRequest.h"
#include "server/backend/Result.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quorzy::backend {

class HttpServer {
public:
    struct Limits {
        std::size_t headerBytes;            // request line and header fields together (431 beyond)
        std::size_t bodyBytes;              // after any Content-Encoding is undone (413 beyond), at most
        std::size_t largestBodyBytes;       // bodyBytes as the routes set it: none takes more than this
        std::chrono::seconds requestTime;   // a request must arrive whole in this time, and its reply leave
        std::chrono::seconds keepAliveIdle; // wait for the next request on a kept-alive connection; 0 closes
        int keepAliveRequests;
        int maxConnections; // more are closed as soon as they are accepted
        int threads;        // serve connections and quick routes
        int slowThreads;    // run the routes that cannot be quick (password hashing)
    };

    struct Handlers {
        // True for a request that must not hold up the connection threads.
        std::function<bool(const HttpRequest&)> isSlow;
        std::function<Reply(const HttpRequest&)> handle;
        // The body limit of the route at this path.
        std::function<std::size_t(std::string_view path)> bodyLimit;
        // The failure reply for a request the HTTP layer refuses by itself (path may be empty).
        std::function<Reply(int status, std::string_view path)> refusal;
    };

    static Result<std::unique_ptr<HttpServer>> listen(const std::string& host, int port, Limits limits,
                                                      Handlers handlers);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int port() const;
    // Serves until stop(), then answers what is being handled and returns, in at most a second and a half
    // whatever the clients do.
    void run();
    // Safe from any thread.
    void stop();
    bool running() const;

    class Core;

private:
    explicit HttpServer(std::unique_ptr<Core> core);
    std::unique_ptr<Core> core_;
};

} // namespace quorzy::backend
