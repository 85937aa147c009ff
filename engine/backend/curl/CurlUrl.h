#pragma once
// URL parsing shared by the start-up check and the client, so both judge the very URL curl will use.
#include "engine/core/Result.h"

#include <curl/curl.h>

#include <memory>
#include <string>

namespace engine {

struct CurlUrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlFree>;

// Parses `url` and applies the scheme rule: https://, or http:// to a loopback host.
Result<CurlUrl> parseWebUrl(const std::string& url);

// The host part of a parsed URL ("[::1]" for IPv6), empty when it has none.
std::string hostOf(CURLU* url);

} // namespace engine
