#pragma once
// The web request platform: HTTP requests sent by the engine, advanced by one poll() per frame on the
// main thread, so a completion is seen in the frame in which the poll finds it finished.
#include "engine/platform/Image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The outcome of a request as the platform reports it.
enum class RequestOutcome {
    InProgress = 0,
    Success = 1,
    ConnectionError = 2,     // no answer: name resolution, refused connection, time-out, refused URL
    ProtocolError = 3,       // the server answered with a status of 400 or above
    DataProcessingError = 4, // an answer arrived but processing it failed (too large, not an image)
};

const char* outcomeName(RequestOutcome outcome);

// One section of a multipart/form-data body.
struct FormSection {
    std::string name;
    std::string data;
    std::string fileName;    // empty: a plain field
    std::string contentType; // empty: none sent
};

struct HttpRequest {
    std::string method = "GET"; // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // POST body: raw bytes with `contentType`, or a multipart form when `sections` is not empty.
    std::string body;
    std::string contentType;
    std::vector<FormSection> sections;
    bool decodeImage = false; // a successful reply is decoded into `HttpReply::image`
};

struct HttpReply {
    RequestOutcome outcome = RequestOutcome::InProgress;
    long status = 0;   // HTTP status, 0 when no answer arrived
    std::string body;  // empty when the reply was larger than the platform's cap
    std::string error; // the platform's description of a failure
    std::optional<Image> image;
};

class WebClient {
public:
    using Id = std::uint64_t;
    virtual ~WebClient() = default;

    // False when the device has no network that could carry a request to `url`.
    virtual bool networkReachable(const std::string& url) = 0;
    // Starts a request. Its reply reads InProgress until a later poll() finds it complete.
    virtual Id send(HttpRequest request) = 0;
    virtual const HttpReply& reply(Id id) const = 0;
    // Forgets a request, cancelling it on the network when it is still in flight.
    virtual void release(Id id) = 0;
    // Advances every request; the engine calls it once per frame, first thing.
    virtual void poll() = 0;
};

// Owns one platform request for as long as it lives: the request is released when it goes, so a
// sequence that ends early (its host destroyed) also cancels its request.
class PlatformRequest {
public:
    PlatformRequest(WebClient& client, HttpRequest request) : client_(&client), id_(client.send(std::move(request))) {}
    ~PlatformRequest() { client_->release(id_); }
    PlatformRequest(const PlatformRequest&) = delete;
    PlatformRequest& operator=(const PlatformRequest&) = delete;

    const HttpReply& reply() const { return client_->reply(id_); }
    bool done() const { return reply().outcome != RequestOutcome::InProgress; }

private:
    WebClient* client_;
    WebClient::Id id_;
};

} // namespace engine
