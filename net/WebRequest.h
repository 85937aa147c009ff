#pragma once
// One HTTP request run as a timed sequence on a host component, reporting through two callbacks.
// The first step (network check, building, sending) runs inside the constructor, so with no network
// `onFail` has already run when the constructor returns. The completion callbacks come in the frame in
// which the platform reports the request complete. The sequence ends with its host: once the host is
// destroyed or deactivated no callback is called, and the platform request is cancelled.
#include "engine/core/Math.h"
#include "engine/platform/WebClient.h"
#include "engine/sequence/Sequence.h"
#include "net/RequestData.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {
class Component;
}

namespace quorzy {

enum class RequestMethod { GET = 0, POST = 1 };
enum class EncodeMethod { JSON = 0, FORM = 1, DATAFORM = 2 };
using RequestOutcome = engine::RequestOutcome;

// An image made from a downloaded texture: the rectangle covering all of it, pivot at its bottom-left.
struct WebImage {
    engine::Image texture;
    engine::Vec2 rectPosition;
    engine::Vec2 rectSize;
    engine::Vec2 pivot;
};

using OnText = std::function<void(const std::string&)>;
using OnImage = std::function<void(const WebImage&)>;
using OnFail = std::function<void(const std::string& error, RequestOutcome outcome)>;

class WebRequest {
public:
    // The sequence started on the host; empty when none was started.
    engine::SequenceHandle sequence;

    WebRequest(engine::Component& host, std::optional<RequestData> data, std::string url, std::string token,
               RequestMethod method, EncodeMethod encode, OnText onSuccess, OnFail onFail);
    WebRequest(engine::Component& host, std::optional<RequestData> data, std::string url, RequestMethod method,
               EncodeMethod encode, OnText onSuccess, OnFail onFail);
    // Downloads an image.
    WebRequest(engine::Component& host, std::string url, OnImage onSuccess, OnFail onFail);
    // POSTs `bytes` as they are, labelled `contentType`, with "x-auth-token" when `token` is not empty.
    static WebRequest postBytes(engine::Component& host, std::string url, const std::string& token, std::string bytes,
                                std::string contentType, OnText onSuccess, OnFail onFail);

    // Stops the request's sequence (started on `host`); none of its callbacks is called afterwards.
    void Stop(engine::Component& host);

private:
    explicit WebRequest(engine::SequenceHandle started);
};

// The platform request for `data` sent to `url` by `method` and `encode`, with "x-auth-token" when
// `token` is not empty. Empty when a FORM field is not a form section.
std::optional<engine::HttpRequest> buildRequest(const std::optional<RequestData>& data, std::string url,
                                                const std::string& token, RequestMethod method, EncodeMethod encode);

} // namespace quorzy
