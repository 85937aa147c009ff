// Which URLs the desktop web client (and the start-up check of the server URL) accepts.
#include "engine/backend/curl/CurlWebClient.h"

#include <gtest/gtest.h>

namespace {

TEST(WebUrl, AcceptsHttpsAndPlainHttpToThisMachineOnly) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://api.example.com/", true},
        {"https://api.example.com:8443", true},
        {"HTTPS://API.EXAMPLE.COM/", true},
        {"http://127.0.0.1:47800", true},
        {"http://127.9.9.9/", true},
        {"http://localhost:47800/", true},
        {"http://LocalHost/", true},
        {"http://[::1]:47800/", true},
        {"http://example.com/", false},
        {"http://128.0.0.1/", false},
        {"http://localhost.example.com/", false},
        {"http://127.0.0.1@example.com/", false},
        {"http://10.0.0.2/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"127.0.0.1:47800", false},
        {"nonsense", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto checked = engine::checkWebUrl(c.url);
        EXPECT_EQ(checked.ok(), c.accepted);
        if (!checked.ok()) {
            // The message must quote the refused URL, so that whoever reads it can see which
            // setting was meant.
            EXPECT_NE(checked.error().find(c.url), std::string::npos);
        }
    }
}

} // namespace
