/*
 * Parses a URL with curl's own parser and accepts it by scheme: https for any host, http for a
 * loopback host alone. The host is judged by its text, with no name lookup, so another name that
 * resolves to this machine is still refused.
 */
#include "engine/backend/curl/CurlUrl.h"

#include "engine/backend/curl/CurlWebClient.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

std::string part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return {};
    // Curl allocates the text, so it is copied and given back with curl_free; a missing part comes
    // back as an empty string.
    std::string copy(text);
    curl_free(text);
    return copy;
}

} // namespace

std::string hostOf(CURLU* url) { return part(url, CURLUPART_HOST); }

bool isLoopbackHost(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host == "localhost") return true;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

Result<CurlUrl> parseWebUrl(const std::string& url) {
    CurlUrl parsed(curl_url());
    if (!parsed) return Error{"out of memory parsing a URL"};
    if (const CURLUcode code = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0); code != CURLUE_OK)
        return Error{"'" + url + "' is not a valid URL (" + curl_url_strerror(code) + ")"};
    const std::string scheme = part(parsed.get(), CURLUPART_SCHEME);
    if (scheme == "https") return parsed;
    if (scheme != "http") return Error{"'" + url + "' must start with https:// (or http:// for this machine)"};
    const std::string host = hostOf(parsed.get());
    if (!isLoopbackHost(host))
        return Error{"'" + url +
                     "': plain http:// is only allowed to this machine (localhost, 127.0.0.1, ::1); use https://"};
    return parsed;
}

Status checkWebUrl(const std::string& url) {
    auto parsed = parseWebUrl(url);
    if (!parsed) return Error{parsed.error()};
    return Ok{};
}

} // namespace engine
