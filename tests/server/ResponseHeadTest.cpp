// The reply head the HTTP front writes by itself must be what Beast's serializer would have written.

#include "server/backend/ResponseHead.h"

#include <boost/beast/http.hpp>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace http = boost::beast::http;

namespace {

// One reply to build twice, by Beast and by appendResponseHead; the name appears in the trace of a
// failure.
struct Case {
    const char* name;
    // Beast's numbering: major times ten plus minor, so 11 is HTTP/1.1 and 10 is HTTP/1.0.
    unsigned version;
    unsigned status;
    const char* contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    bool keepAlive;
    std::string body;
};

TEST(ResponseHead, MatchesBeastsSerializerByteForByte) {
    const std::vector<Case> cases = {
        {"kept alive", 11, 200, "application/json", {}, true, R"([{"name":"ann","highest_score":3}])"},
        {"closing", 11, 200, "application/json", {}, false, "[]"},
        {"HTTP/1.0, closing", 10, 200, "application/json", {}, false, "[]"},
        {"HTTP/1.0, kept alive", 10, 201, "application/json", {}, true, "{}"},
        {"with Allow", 11, 405, "application/json", {{"Allow", "GET, POST"}}, true, R"({"success":false})"},
        {"with Retry-After, closing", 11, 503, "application/json", {{"Retry-After", "1"}}, false, R"("busy")"},
        {"HTML", 11, 400, "text/html; charset=utf-8", {}, true, "<!doctype html><p>x</p>"},
        {"empty body", 11, 200, "application/json", {}, true, ""},
        {"a status without a reason phrase", 11, 299, "application/json", {}, true, "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        http::response<http::string_body> response;
        response.version(c.version);
        response.result(c.status);
        response.set(http::field::content_type, c.contentType);
        for (const auto& [name, value] : c.headers) response.set(name, value);
        response.body() = c.body;
        // Needs the version set before it. HTTP/1.1 keeps connections open by default and names
        // only "close"; HTTP/1.0 closes by default and names only "keep-alive". The cases cover
        // all four combinations.
        response.keep_alive(c.keepAlive);
        // Sets Content-Length from the body, so the body must be in place by now; the empty one
        // gives 0.
        response.prepare_payload();
        std::ostringstream serialized;
        serialized << response;

        std::string written;
        // base() is the header part alone, without the body, which is why the comparison adds
        // c.body itself.
        quorzy::backend::appendResponseHead(written, response.base());
        EXPECT_EQ(serialized.str(), written + c.body);
    }
}

} // namespace
