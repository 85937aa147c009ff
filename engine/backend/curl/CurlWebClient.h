#pragma once
// The desktop web client: libcurl's multi interface driven by its socket API, so one poll per frame costs
// a single epoll_wait however many requests are in flight. TLS certificate and host-name checks stay
// on; plain http:// goes only to loopback hosts; redirects are not followed; bodies are capped.
#include "engine/core/Result.h"
#include "engine/platform/WebClient.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

// Accepts a URL that parses, is https://, or is http:// to a loopback host (localhost, 127/8, ::1).
Status checkWebUrl(const std::string& url);

// True when the host names this machine.
bool isLoopbackHost(std::string host);

// Whether a request to `host` has a network: loopback always; another host needs an interface other
// than loopback that is up with an address.
bool hostReachable(const std::string& host);

struct CurlWebSettings {
    long connectTimeoutMs = 10'000;
    long totalTimeoutMs = 30'000;
    std::size_t maxBodyBytes = 4 * 1024 * 1024; // larger replies end as DataProcessingError
    // Answers networkReachable for the host of a request's URL.
    std::function<bool(const std::string& host)> reachable = hostReachable;
    std::shared_ptr<const ImageDecoder> imageDecoder; // none: image downloads fail to decode
};

class CurlWebClient final : public WebClient {
public:
    using Settings = CurlWebSettings;

    explicit CurlWebClient(Settings settings = {});
    ~CurlWebClient() override;
    CurlWebClient(const CurlWebClient&) = delete;
    CurlWebClient& operator=(const CurlWebClient&) = delete;

    bool networkReachable(const std::string& url) override;
    Id send(HttpRequest request) override;
    const HttpReply& reply(Id id) const override;
    void release(Id id) override;
    void poll() override;

    std::size_t inFlight() const { return inFlight_; }
    const Settings& settings() const { return settings_; }

    struct Transfer;
    struct Multi;

private:
    void finish(Transfer& transfer, int curlCode);

    Settings settings_;
    std::unique_ptr<Multi> multi_;
    std::unordered_map<Id, std::unique_ptr<Transfer>> transfers_;
    Id nextId_ = 1;
    std::size_t inFlight_ = 0;
};

} // namespace engine
