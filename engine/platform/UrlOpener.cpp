/*
 * Checks a link as text and hands it, unchanged, to the subclass's launch() only when the check
 * passes; a refused link leaves just a log line.
 */
#include "engine/platform/UrlOpener.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

bool isOpenableLink(std::string_view url) {
    constexpr std::size_t kLongest = 2048;
    if (url.size() > kLongest) return false;
    const bool plain = std::all_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u != 0x7F;
    });
    if (!plain) return false;
    for (std::string_view scheme : {"https://", "http://"}) {
        if (url.substr(0, scheme.size()) != scheme) continue;
        const std::string_view rest = url.substr(scheme.size());
        const std::size_t hostEnd = rest.find_first_of("/?#");
        return hostEnd != 0 && !rest.empty();
    }
    return false;
}

void UrlOpener::open(const std::string& url) {
    if (!isOpenableLink(url)) {
        log_.line("link refused (only http and https links open): " + url.substr(0, 200));
        return;
    }
    launch(url);
}

void LoggingUrlOpener::launch(const std::string& url) { log_.line("Open link: " + url); }

} // namespace engine
