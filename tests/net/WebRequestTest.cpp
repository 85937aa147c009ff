// The web request utility against a real loopback server: what is sent, and which callback hears what.
#include "net/WebRequest.h"
#include "engine/time/Time.h"
#include "tests/net/NetFixture.h"
#include "tests/net/RecordingServer.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace quorzy;
using net_test::CannedReply;
using net_test::NetEngine;
using net_test::RecordingServer;

// What the callbacks of one request left behind. Only onFail writes the outcome, so InProgress
// after a request means that no failure was reported.
struct Heard {
    int successes = 0, failures = 0;
    std::string text;
    RequestOutcome outcome = RequestOutcome::InProgress;
};

// The callback keeps a reference, so the Heard must stay in place until the request has reported
// or has been stopped.
OnText onSuccess(Heard& h) {
    return [&h](const std::string& text) {
        ++h.successes;
        h.text = text;
    };
}
// Holds its Heard by reference just as onSuccess does, and overwrites the same text, so the text
// is that of whichever callback ran last.
OnFail onFail(Heard& h) {
    return [&h](const std::string& text, RequestOutcome outcome) {
        ++h.failures;
        h.text = text;
        h.outcome = outcome;
    };
}

// A plain field: the two empty members are the file name and the content type.
engine::FormSection section(std::string name, std::string data) { return {std::move(name), std::move(data), "", ""}; }

// Every row gets a server, an engine and a Heard of its own, so the counts belong to one request
// and no reply leaks into the next row.
TEST(WebRequest, SendsAndReportsEachCase) {
    struct Case {
        const char* name;
        // No data and data without fields are separate inputs, but for a GET both must leave the
        // URL without a '?'.
        std::optional<RequestData> data;
        std::string path;
        std::string token;
        RequestMethod method;
        // Matters for POST only: the GET row with FORM still puts its field in the query and sends
        // no body.
        EncodeMethod encode;
        CannedReply reply;
        // What the server saw (nothing when `target` is empty).
        std::string method_, target, tokenHeader, contentType, body;
        // What the callbacks heard.
        int successes, failures;
        std::string text;
        RequestOutcome outcome;
    };
    // Serves as both the reply and the expected text of its row, which shows that a failure hands
    // the server's body on unchanged.
    const std::string json401 = R"({"success":false,"errors":{"msg":"expired"}})";
    // The same value is written differently by each encoding: true becomes True in a query, while
    // false stays false in JSON. In the percent-encoding row "a b&c=d" becomes a%20b%26c%3Dd, so
    // its '&' and '=' cannot be taken for separators, and a null field keeps its name with nothing
    // after the '='.
    const Case cases[] = {
        {"GET appends the fields as a query",
         RequestData{{"a", std::int64_t{1}}, {"b", true}},
         "/x",
         "",
         RequestMethod::GET,
         EncodeMethod::JSON,
         {200, "ok"},
         "GET",
         "/x?a=1&b=True",
         "<none>",
         "<none>",
         "",
         1,
         0,
         "ok",
         RequestOutcome::InProgress},
        {"GET with no fields leaves the URL unchanged",
         RequestData{},
         "/x",
         "",
         RequestMethod::GET,
         EncodeMethod::JSON,
         {200, "ok"},
         "GET",
         "/x",
         "<none>",
         "<none>",
         "",
         1,
         0,
         "ok",
         RequestOutcome::InProgress},
        {"GET without data has no '?'",
         std::nullopt,
         "/x",
         "",
         RequestMethod::GET,
         EncodeMethod::JSON,
         {200, "ok"},
         "GET",
         "/x",
         "<none>",
         "<none>",
         "",
         1,
         0,
         "ok",
         RequestOutcome::InProgress},
        {"query values are percent-encoded",
         RequestData{{"q", std::string("a b&c=d")}, {"e", nullptr}},
         "/x",
         "",
         RequestMethod::GET,
         EncodeMethod::JSON,
         {200, ""},
         "GET",
         "/x?q=a%20b%26c%3Dd&e=",
         "<none>",
         "<none>",
         "",
         1,
         0,
         "",
         RequestOutcome::InProgress},
        {"GET ignores the encoding: no body",
         RequestData{{"a", std::int64_t{2}}},
         "/x",
         "",
         RequestMethod::GET,
         EncodeMethod::FORM,
         {200, "ok"},
         "GET",
         "/x?a=2",
         "<none>",
         "<none>",
         "",
         1,
         0,
         "ok",
         RequestOutcome::InProgress},
        {"JSON POST keeps member order, no white space",
         RequestData{{"email", std::string("e@x")}, {"password", std::string("pw")}, {"isNewBuild", false}},
         "/api/game/login",
         "",
         RequestMethod::POST,
         EncodeMethod::JSON,
         {200, "{}"},
         "POST",
         "/api/game/login",
         "<none>",
         "application/json",
         R"({"email":"e@x","password":"pw","isNewBuild":false})",
         1,
         0,
         "{}",
         RequestOutcome::InProgress},
        {"a token becomes the x-auth-token header",
         RequestData{{"highest_score", std::int64_t{7}}},
         "/s",
         "tok-1",
         RequestMethod::POST,
         EncodeMethod::JSON,
         {200, "{}"},
         "POST",
         "/s",
         "tok-1",
         "application/json",
         R"({"highest_score":7})",
         1,
         0,
         "{}",
         RequestOutcome::InProgress},
        {"an empty token sends no header",
         std::nullopt,
         "/a",
         "",
         RequestMethod::GET,
         EncodeMethod::JSON,
         {200, "{}"},
         "GET",
         "/a",
         "<none>",
         "<none>",
         "",
         1,
         0,
         "{}",
         RequestOutcome::InProgress},
        {"a base URL ending in '/' gives '//api/...'",
         std::nullopt,
         "//api/version/get",
         "",
         RequestMethod::GET,
         EncodeMethod::JSON,
         {200, "{}"},
         "GET",
         "//api/version/get",
         "<none>",
         "<none>",
         "",
         1,
         0,
         "{}",
         RequestOutcome::InProgress},
        {"DATAFORM sends a url-encoded form",
         RequestData{{"a", std::int64_t{1}}, {"b", std::string("x y")}},
         "/f",
         "",
         RequestMethod::POST,
         EncodeMethod::DATAFORM,
         {200, "ok"},
         "POST",
         "/f",
         "<none>",
         "application/x-www-form-urlencoded",
         "a=1&b=x%20y",
         1,
         0,
         "ok",
         RequestOutcome::InProgress},
        {"FORM with a field that is no section sends nothing",
         RequestData{{"a", std::int64_t{1}}},
         "/f",
         "",
         RequestMethod::POST,
         EncodeMethod::FORM,
         {200, "ok"},
         "",
         "",
         "",
         "",
         "",
         0,
         0,
         "",
         RequestOutcome::InProgress},
        {"HTTP 401 with a JSON body reaches onFail",
         std::nullopt,
         "/api/game/auth",
         "t",
         RequestMethod::GET,
         EncodeMethod::JSON,
         {401, json401},
         "GET",
         "/api/game/auth",
         "t",
         "<none>",
         "",
         0,
         1,
         json401,
         RequestOutcome::ProtocolError},
        {"HTTP 500 with a text body reaches onFail",
         std::nullopt,
         "/x",
         "",
         RequestMethod::GET,
         EncodeMethod::JSON,
         {500, "boom", "text/plain"},
         "GET",
         "/x",
         "<none>",
         "<none>",
         "",
         0,
         1,
         "boom",
         RequestOutcome::ProtocolError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingServer server;
        server.reply(c.reply);
        NetEngine e;
        Heard heard;
        // The WebRequest is a temporary that is gone after this statement. The request has to run
        // on without it, tied to the host passed as the first argument.
        WebRequest(e.host(), c.data, server.url(c.path), c.token, c.method, c.encode, onSuccess(heard), onFail(heard));
        // Replies arrive while frames run, so nothing below may be read earlier. A failed ASSERT
        // leaves the whole test, and the remaining rows are then not run.
        ASSERT_TRUE(e.settle());
        const auto seen = server.seen();
        // The row whose form field is not a section: the server must see no request, and the
        // counts below are 0 and 0, so neither callback runs either.
        if (c.target.empty()) {
            EXPECT_TRUE(seen.empty());
        } else {
            // Must be an ASSERT, since seen[0] would be read out of bounds if no request had come.
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].method, c.method_);
            EXPECT_EQ(seen[0].target, c.target);
            EXPECT_EQ(seen[0].header("x-auth-token"), c.tokenHeader);
            EXPECT_EQ(seen[0].header("Content-Type"), c.contentType);
            EXPECT_EQ(seen[0].body, c.body);
        }
        EXPECT_EQ(heard.successes, c.successes);
        EXPECT_EQ(heard.failures, c.failures);
        EXPECT_EQ(heard.text, c.text);
        EXPECT_EQ(heard.outcome, c.outcome);
    }
}

TEST(WebRequest, FormSendsEachSectionAsAMultipartPart) {
    RecordingServer server;
    NetEngine e;
    Heard heard;
    // The keys "first" and "second" must not reach the server as part names; each part is named by
    // its section, here "name" and "pic".
    const RequestData data{{"first", section("name", "Zed")},
                           {"second", engine::FormSection{"pic", "PNG", "a.png", "image/png"}}};
    WebRequest(e.host(), data, server.url("/f"), RequestMethod::POST, EncodeMethod::FORM, onSuccess(heard),
               onFail(heard));
    ASSERT_TRUE(e.settle());
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    // rfind with position 0 can only match at the start, which makes this a prefix test. The rest
    // of the header carries the boundary, which the test cannot know.
    EXPECT_EQ(seen[0].header("Content-Type").rfind("multipart/form-data", 0), 0u);
    ASSERT_EQ(seen[0].sections.size(), 2u);
    // Looking parts up by name leaves their order open. A part that did not arrive shows up as an
    // empty entry, so the comparison fails without a crash.
    std::map<std::string, httplib::MultipartFormData> byName;
    for (const auto& s : seen[0].sections) byName[s.name] = s;
    EXPECT_EQ(byName["name"].content, "Zed");
    EXPECT_EQ(byName["pic"].content, "PNG");
    EXPECT_EQ(byName["pic"].filename, "a.png");
    EXPECT_EQ(byName["pic"].content_type, "image/png");
    EXPECT_EQ(heard.successes, 1);
}

TEST(WebRequest, WithNoNetworkOnFailRunsBeforeTheConstructorReturnsAndNothingIsSent) {
    RecordingServer server;
    engine::CurlWebSettings offline;
    // Reports every URL as unreachable although the server is listening, so the request is held
    // back by this check and not by a real network error.
    offline.reachable = [](const std::string&) { return false; };
    NetEngine e(offline);
    Heard heard, image;
    // No frame runs between here and the checks, so they pass only if onFail was called inside the
    // constructor.
    WebRequest(e.host(), std::nullopt, server.url("/x"), RequestMethod::GET, EncodeMethod::JSON, onSuccess(heard),
               onFail(heard));
    // The image form of the request has to follow the same rule, so it gets its own Heard and goes
    // through the same checks.
    WebRequest(
        e.host(), server.url("/i"), [](const WebImage&) {}, onFail(image));
    for (const Heard* h : {&heard, &image}) {
        EXPECT_EQ(h->failures, 1);
        EXPECT_EQ(h->text, "Internet not connected");
        EXPECT_EQ(h->outcome, RequestOutcome::ConnectionError);
    }
    // Gives a request that was queued in spite of the failure the chance to go out before the
    // server's list is checked.
    e.headless().frames(3);
    EXPECT_TRUE(server.seen().empty());
}

TEST(WebRequest, UnansweredRequestsEndAsConnectionErrors) {
    net_test::SilentListener silent;
    engine::CurlWebSettings quick;
    // Keeps the row with the silent listener short: that connection is accepted, and only this
    // limit ends it.
    quick.totalTimeoutMs = 200;
    NetEngine e(quick);
    struct Case {
        const char* name;
        std::string url;
    };
    // Four different causes, one outcome: nothing listens, nothing answers, the address is not
    // allowed, and the text is no URL at all.
    const Case cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(net_test::refusingPort()) + "/x"},
        {"time-out", "http://127.0.0.1:" + std::to_string(silent.port()) + "/x"},
        {"plain http to a host that is not loopback", "http://example.invalid/x"},
        {"not a URL", "::nonsense"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heard heard;
        WebRequest(e.host(), std::nullopt, c.url, RequestMethod::GET, EncodeMethod::JSON, onSuccess(heard),
                   onFail(heard));
        // Waits for the failure itself, so each row's request has reported before the Heard it
        // refers to goes out of scope at the end of the pass.
        ASSERT_TRUE(e.runUntil([&] { return heard.failures > 0; }));
        EXPECT_EQ(heard.successes, 0);
        EXPECT_EQ(heard.outcome, RequestOutcome::ConnectionError);
        EXPECT_FALSE(heard.text.empty());
        // That text belongs to the reachability check. The other connection errors must describe
        // themselves in words of their own.
        EXPECT_NE(heard.text, "Internet not connected");
    }
}

// Exceeding the size limit must not hide the HTTP status: 401 and 500 still reach onFail as
// protocol errors, while 200 is reported as a success with empty text.
TEST(WebRequest, AReplyOverTheCapIsCutButItsStatusStillDecides) {
    const struct {
        int status;
        int successes, failures;
        RequestOutcome outcome;
    } cases[] = {
        {200, 1, 0, RequestOutcome::InProgress}, // a processing error, handed on as an empty success
        {401, 0, 1, RequestOutcome::ProtocolError},
        {500, 0, 1, RequestOutcome::ProtocolError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        RecordingServer server;
        // 5 * 1024 * 1024 is 5,242,880 bytes, which is more than the client accepts.
        server.reply({c.status, std::string(5 * 1024 * 1024, 'x'), "text/plain"});
        NetEngine e;
        // The text starts as "unset", so finding it empty afterwards proves that a callback ran
        // and wrote the empty text.
        Heard heard{0, 0, "unset", RequestOutcome::InProgress};
        WebRequest(e.host(), std::nullopt, server.url("/big"), RequestMethod::GET, EncodeMethod::JSON, onSuccess(heard),
                   onFail(heard));
        ASSERT_TRUE(e.settle());
        EXPECT_EQ(heard.successes, c.successes);
        EXPECT_EQ(heard.failures, c.failures);
        EXPECT_EQ(heard.outcome, c.outcome);
        EXPECT_EQ(heard.text, "") << "no part of a cut reply is handed on";
    }
}

// Two ways to end a request early, by destroying its host and by calling Stop. Both requests share
// one Heard, so a single callback from either would make the final sum nonzero.
TEST(WebRequest, NoCallbackOnceTheHostIsGoneOrTheRequestStopped) {
    net_test::SilentListener silent;
    NetEngine e;
    const std::string url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/x";
    Heard heard;
    auto& doomed = e->world().create("doomed").addComponent<net_test::Host>();
    e->world().wakePending();
    WebRequest(doomed, std::nullopt, url, RequestMethod::GET, EncodeMethod::JSON, onSuccess(heard), onFail(heard));
    // Kept in a variable, unlike the first request, because Stop is called on it later.
    WebRequest stopped(e.host(), std::nullopt, url, RequestMethod::GET, EncodeMethod::JSON, onSuccess(heard),
                       onFail(heard));
    e.headless().frames(2);
    // Proves that both requests were really under way. Without this, the zero below could also
    // mean that they had never started.
    EXPECT_EQ(e.web().inFlight(), 2u);
    e->world().destroy(doomed.object());
    // Stop gets the same host that the request was started with.
    stopped.Stop(e.host());
    e.headless().frames(2);
    EXPECT_EQ(e.web().inFlight(), 0u); // both cancelled on the network
    EXPECT_EQ(heard.successes + heard.failures, 0);
}

TEST(WebRequest, ManyRequestsInFlightEachReportOnce) {
    RecordingServer server;
    server.reply({200, "ok"});
    NetEngine e;
    // Sized before any request starts, because the callbacks refer to the elements and a growing
    // vector would move them.
    std::vector<Heard> heard(20);
    for (Heard& h : heard)
        WebRequest(e.host(), std::nullopt, server.url("/x"), RequestMethod::GET, EncodeMethod::JSON, onSuccess(h),
                   onFail(h));
    ASSERT_TRUE(e.settle());
    // Extra frames after everything has settled, so that a second report of the same request would
    // raise its count to 2 and be noticed.
    e.headless().frames(3);
    for (const Heard& h : heard) EXPECT_EQ(h.successes, 1);
    EXPECT_EQ(server.seen().size(), heard.size());
}

} // namespace

namespace {

// The callback must not lag behind the network: the frame in which nothing is in flight any more
// has to be the frame in which the text was delivered.
TEST(WebRequest, CompletionIsDeliveredInTheFrameThatSeesItFinish) {
    RecordingServer server;
    NetEngine e;
    std::uint64_t heardIn = 0, finishedIn = 0;
    WebRequest(e.host(), std::nullopt, server.url("/x"), RequestMethod::GET, EncodeMethod::JSON,
               [&](const std::string&) { heardIn = e->time().frameCount; }, {});
    ASSERT_TRUE(e.runUntil([&] { return e.web().inFlight() == 0; }));
    // Read before any further frame is run, so a callback that came a frame late would leave the
    // two numbers different.
    finishedIn = e->time().frameCount;
    EXPECT_EQ(heardIn, finishedIn);
}

// A test image format: "IMG <width> <height>\n" followed by the RGBA bytes.
class TestImageDecoder final : public engine::ImageDecoder {
public:
    // Takes the size from the header and then demands exactly width * height * 4 bytes after it.
    // Anything else, such as the "<html>" reply, becomes an error whose text the test looks for
    // later.
    engine::Result<engine::Image> decode(std::string_view bytes) const override {
        engine::Image image;
        // Set by %n to the length of the header, which is where the pixels begin.
        int read = 0;
        // sscanf needs terminated text, which a string_view does not promise, hence the copy. %n
        // is not counted in the result, so a full match returns 2. With fewer than two numbers the
        // || stops before the sizes are used.
        if (std::sscanf(std::string(bytes).c_str(), "IMG %d %d\n%n", &image.width, &image.height, &read) != 2 ||
            bytes.size() != static_cast<std::size_t>(read + image.width * image.height * 4))
            return engine::Error{"not a test image"};
        image.rgba.assign(bytes.begin() + read, bytes.end());
        return image;
    }
};

TEST(WebRequest, ImageDownloadsDecodeOrFail) {
    struct Case {
        const char* name;
        bool decoder;
        CannedReply reply;
        bool decoded;
        RequestOutcome outcome;
        std::string failText;
    };
    // The header is 8 characters and the pixels are 2 * 1 * 4 = 8 bytes, 16 in all. The pixel
    // value is not white space, because the '\n' in the decoder's format skips any run of it and
    // would move the start of the pixels.
    const std::string pixels = "IMG 2 1\n" + std::string(8, '\x7f');
    // The status is judged before the image: the 404 row reports the body "missing" as a protocol
    // error and not as an image that does not decode.
    const Case cases[] = {
        {"decodes", true, {200, pixels, "image/x-test"}, true, RequestOutcome::InProgress, ""},
        {"does not decode",
         true,
         {200, "<html>", "text/html"},
         false,
         RequestOutcome::DataProcessingError,
         "the image does not decode: not a test image"},
        {"no decoder installed",
         false,
         {200, pixels, "image/x-test"},
         false,
         RequestOutcome::DataProcessingError,
         "no image decoder is installed"},
        {"HTTP 404", true, {404, "missing", "text/plain"}, false, RequestOutcome::ProtocolError, "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingServer server;
        server.reply(c.reply);
        engine::CurlWebSettings settings;
        // Left unset in the row without a decoder, where even a well-formed image must end as a
        // data processing error.
        if (c.decoder) settings.imageDecoder = std::make_shared<TestImageDecoder>();
        NetEngine e(settings);
        // Stays empty unless the success callback runs, so has_value() tells whether an image was
        // handed over.
        std::optional<WebImage> image;
        Heard heard;
        WebRequest(
            e.host(), server.url("/pic"), [&](const WebImage& i) { image = i; }, onFail(heard));
        ASSERT_TRUE(e.settle());
        ASSERT_EQ(image.has_value(), c.decoded);
        if (image) {
            // The rectangle must cover the whole texture, from (0, 0) with the size 2 by 1, and
            // its pivot is the corner (0, 0).
            EXPECT_EQ(image->texture.width, 2);
            EXPECT_EQ(image->texture.height, 1);
            EXPECT_EQ(image->texture.rgba.size(), 8u);
            EXPECT_EQ(image->rectPosition, (engine::Vec2{0, 0}));
            EXPECT_EQ(image->rectSize, (engine::Vec2{2, 1}));
            EXPECT_EQ(image->pivot, (engine::Vec2{0, 0}));
        }
        EXPECT_EQ(heard.outcome, c.outcome);
        // For an image that does not decode, the text is a fixed beginning followed by the
        // decoder's own message.
        EXPECT_EQ(heard.text, c.failText);
    }
}

} // namespace
