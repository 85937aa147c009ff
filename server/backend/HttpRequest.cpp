/*
 * Looks up headers and decodes url-encoded text. formField() cuts the raw text into pairs first
 * and decodes each piece afterwards, so an escaped separator cannot split a value.
 */
#include "server/backend/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace quorzy::backend {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char above 127 may have.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (sameIgnoringCase(key, name)) return value;
    return {};
}

std::string HttpRequest::percentDecoded(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must be there: "%41" gives 4 * 16 + 1 = 65, "A", while a cut-off "%4" or a
        // malformed "%zz" is kept as it stands.
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

std::string HttpRequest::formField(std::string_view encoded, std::string_view name) {
    while (!encoded.empty()) {
        const auto end = encoded.find('&');
        const std::string_view pair = encoded.substr(0, end);
        const auto equals = pair.find('=');
        // The first match wins. In "a=1%262&b", "a" gives "1&2"; "b" has no "=", so the whole pair
        // is its name and the value is empty.
        if (percentDecoded(pair.substr(0, equals), true) == name)
            return equals == std::string_view::npos ? std::string() : percentDecoded(pair.substr(equals + 1), true);
        if (end == std::string_view::npos) break;
        encoded.remove_prefix(end + 1);
    }
    return {};
}

} // namespace quorzy::backend
