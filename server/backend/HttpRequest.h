#pragma once
// One request as the routes see it, independent of the HTTP library that read it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorzy::backend {

struct HttpRequest {
    std::string method;
    std::string path;  // percent-decoded, without the query string
    std::string query; // as sent, without the "?"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body; // already decoded from its Content-Encoding
    std::string remoteAddress;

    // The first header of this name (any letter case); empty when missing.
    std::string header(std::string_view name) const;
    std::string queryParam(std::string_view name) const { return formField(query, name); }

    // The decoded value of one field of a url-encoded form or query string; empty when missing.
    static std::string formField(std::string_view encoded, std::string_view name);
    // %XX escapes decoded; with plusIsSpace, '+' too (forms and queries, not paths).
    static std::string percentDecoded(std::string_view text, bool plusIsSpace);
};

} // namespace quorzy::backend
