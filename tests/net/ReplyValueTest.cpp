// The reading rules for replies, and the masking of secrets in log lines.
#include "net/ReplyValue.h"
#include "net/SecretMask.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using quorzy::ReplyValue;

// Each row reads a body, follows a path into it, and then checks all five readings of the value
// found. The text "12.9", for example, reads as text "12.9", boolean true and integer 12, while
// "12abc" keeps its text but gives integer 0.
TEST(NetReplyValue, ReadsTextBooleanAndIntegerByTheRules) {
    struct Case {
        const char* body;
        // A function rather than a member name, so that a row can chain lookups: v["b"]["c"][0] on
        // {"a":1} must stay missing through every further step.
        std::function<ReplyValue(const ReplyValue&)> path;
        // Two different ends of a lookup, never both set in a row. An absent member or index of a
        // container is missing; looking inside a text, number or null, or into a body that is not
        // JSON, has failed.
        bool failed, missing;
        std::string text;
        // False for null, containers, empty text, lookups that found nothing, and "false" in any
        // letter case. Other values are true, even the number 0.
        bool boolean;
        // Fractions are cut toward zero (-7.9 gives -7), and a number too large is held at the int
        // limit: 1e300 gives 2147483647.
        int integer;
    };
    auto member = [](const char* name) { return [name](const ReplyValue& v) { return v[name]; }; };
    auto root = [](const ReplyValue& v) { return v; };
    const Case cases[] = {
        {R"({"a":"hi"})", member("a"), false, false, "hi", true, 0},
        {R"({"a":"TRUE"})", member("a"), false, false, "TRUE", true, 0},
        {R"({"a":"fAlSe"})", member("a"), false, false, "fAlSe", false, 0},
        {R"({"a":""})", member("a"), false, false, "", false, 0},
        {R"({"a":"12.9"})", member("a"), false, false, "12.9", true, 12},
        {R"({"a":"-7.9"})", member("a"), false, false, "-7.9", true, -7},
        {R"({"a":"12abc"})", member("a"), false, false, "12abc", true, 0},
        {R"({"a":true})", member("a"), false, false, "True", true, 0},
        {R"({"a":false})", member("a"), false, false, "False", false, 0},
        {R"({"a":null})", member("a"), false, false, "null", false, 0},
        {R"({"a":150})", member("a"), false, false, "150", true, 150},
        {R"({"a":-2.5})", member("a"), false, false, "-2.5", true, -2},
        {R"({"a":0})", member("a"), false, false, "0", true, 0},
        {R"({"a":1e300})", member("a"), false, false, "1e+300", true, 2147483647},
        {R"({"a":{"b":1}})", member("a"), false, false, "", false, 0},
        {R"({"a":[1]})", member("a"), false, false, "", false, 0},
        {R"({"a":1})", member("b"), false, true, "", false, 0},
        {R"({"a":1})", [](const ReplyValue& v) { return v["b"]["c"][0]; }, false, true, "", false, 0},
        {R"({"e":[]})", [](const ReplyValue& v) { return v["e"][0]["msg"]; }, false, true, "", false, 0},
        {R"({"e":[{"msg":"x"}]})", [](const ReplyValue& v) { return v["e"][0]["msg"]; }, false, false, "x", true, 0},
        {R"([{"a":1}])", member("a"), false, true, "", false, 0},
        {R"({"a":[1]})", [](const ReplyValue& v) { return v[std::size_t{0}]; }, false, true, "", false, 0},
        {R"({"a":"text"})", [](const ReplyValue& v) { return v["a"]["b"]; }, true, false, "", false, 0},
        {R"({"a":5})", [](const ReplyValue& v) { return v["a"][0]; }, true, false, "", false, 0},
        {R"({"a":null})", [](const ReplyValue& v) { return v["a"]["b"]; }, true, false, "", false, 0},
        {"Internet not connected", root, false, false, "Internet not connected", true, 0},
        {"Internet not connected", member("data"), true, false, "", false, 0},
        {"42", root, false, false, "42", true, 42},
        {"42", member("a"), true, false, "", false, 0},
        {R"({"truncated":)", member("truncated"), true, false, "", false, 0},
        {"", root, false, false, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The value returned by read() is a temporary that ends with this statement, so the value
        // taken from it must stay readable without its parent.
        const ReplyValue v = c.path(ReplyValue::read(c.body));
        EXPECT_EQ(v.failed(), c.failed);
        EXPECT_EQ(v.missing(), c.missing);
        EXPECT_EQ(v.text(), c.text);
        EXPECT_EQ(v.boolean(), c.boolean);
        EXPECT_EQ(v.integer(), c.integer);
    }
}

TEST(NetReplyValue, DeeplyNestedBodiesReadWithoutCrashing) {
    // One million levels, correctly closed. Code that recursed once per level, in reading or in
    // freeing the result, could run out of stack here.
    const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    const ReplyValue v = ReplyValue::read(deep);
    EXPECT_TRUE(v.isContainer());
    EXPECT_TRUE(v["a"].missing());
}

TEST(NetSecretMask, MasksSecretMembersAndKnownSecrets) {
    struct Case {
        const char* text;
        // Masked wherever it stands in the text, with no member name needed around it.
        std::string known;
        const char* masked;
    };
    // Only a string that is the value of a secret member is masked: the number 5, the message
    // "token expired" and the array element "token" stay. Names match in any letter case and
    // inside longer names such as refreshToken. An escaped quote does not end the value, and an
    // unterminated value is masked to the end and given a closing quote.
    const Case cases[] = {
        {R"({"data":{"token":"abc123","user":"zed"}})", "", R"({"data":{"token":"***","user":"zed"}})"},
        {R"({"Token" : "a\"b", "password":"pw", "refreshToken":"r"})", "",
         R"({"Token" : "***", "password":"***", "refreshToken":"***"})"},
        {R"({"token":5,"msg":"token expired"})", "", R"({"token":5,"msg":"token expired"})"},
        {"the key is s3cr3t-value here", "s3cr3t-value", "the key is *** here"},
        {R"(["token","x"])", "", R"(["token","x"])"},
        {R"({"token":"unterminated)", "", R"({"token":"***")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(quorzy::maskSecrets(c.text, {c.known}), c.masked);
    }
}

} // namespace
