// The connectivity check and gate against a real loopback server.
#include "net/InternetChecker.h"
#include "engine/core/Log.h"
#include "net/ConnectivityGate.h"
#include "tests/net/NetFixture.h"
#include "tests/net/RecordingServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using namespace quorzy;
using net_test::NetEngine;
using net_test::RecordingServer;

int notConnectedLines(engine::Engine& e) {
    const auto& lines = e.log().lines();
    // Counts whole lines equal to this text, so a longer line that merely contains it is not
    // counted.
    return static_cast<int>(std::count(lines.begin(), lines.end(), "Not connected to the internet."));
}

struct CheckerScene {
    NetEngine e;
    InternetChecker* checker;
    engine::Object* panel;
    explicit CheckerScene(const std::string& serverURL) {
        // The URL lives outside the scene and is not put back afterwards, so each test has to
        // build its scene with its own server before starting a check.
        net::serverURL = serverURL;
        panel = &e->world().create("internetLoadingPanel");
        // The panel starts hidden, so a test that finds it active knows the gate has shown it.
        panel->setActive(false);
        checker = &e->world().create("checker").addComponent<InternetChecker>();
        checker->internetLoadingPanel = panel;
        e->world().wakePending();
    }
};

TEST(NetInternetChecker, ReportsTrueOnlyWhenTheLeaderboardAnswersWithSuccess) {
    struct Case {
        const char* name;
        bool serverUp;
        net_test::CannedReply reply;
        bool connected;
    };
    // The status decides, not the body: a 200 with text that is not JSON counts as connected,
    // while a 404 with valid JSON does not. In the last row the reply is unused because the scene
    // points at a refusing port.
    const Case cases[] = {
        {"empty 200", true, {200, ""}, true},
        {"any body", true, {200, "not json at all", "text/plain"}, true},
        {"404", true, {404, R"({"message":"no"})"}, false},
        {"500", true, {500, ""}, false},
        {"nothing listens", false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingServer server;
        server.reply(c.reply);
        CheckerScene scene(c.serverUp ? server.url("/")
                                      : "http://127.0.0.1:" + std::to_string(net_test::refusingPort()));
        // Answers are collected in a list rather than a single flag, so a callback that fires
        // twice is caught: {true, true} differs from the expected {true}.
        std::vector<bool> answers;
        scene.e.host().startSequence(scene.checker->CheckInternetConnection([&](bool ok) { answers.push_back(ok); }));
        ASSERT_TRUE(scene.e.runUntil([&] { return !answers.empty(); }));
        // The extra frames give a repeated callback or a second log line time to appear before the
        // counts are compared.
        scene.e.headless().frames(2);
        EXPECT_EQ(answers, std::vector<bool>{c.connected});
        EXPECT_EQ(notConnectedLines(*scene.e), c.connected ? 0 : 1);
        if (c.serverUp) {
            ASSERT_EQ(server.seen().size(), 1u);
            EXPECT_EQ(server.seen()[0].target, "/api/get_highest_score_users/10");
        }
    }
}

TEST(NetInternetChecker, TwoChecksInOneFrameEachAnswerTheirOwnCallbackOnce) {
    RecordingServer server;
    CheckerScene scene(server.url());
    int first = 0, second = 0;
    scene.e.host().startSequence(scene.checker->CheckInternetConnection([&](bool) { ++first; }));
    // No frame runs between the two starts, so the checks overlap. Each must send a request of its
    // own, hence two seen by the server, and neither may overwrite the other's callback.
    scene.e.host().startSequence(scene.checker->CheckInternetConnection([&](bool) { ++second; }));
    ASSERT_TRUE(scene.e.settle());
    scene.e.headless().frames(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(server.seen().size(), 2u);
}

// A caller running the four steps of the gate, as the menu does.
struct GateCaller : engine::Component {
    // Starts false, so the sequence ends in "offline" unless the callback has reported true before
    // the await resumes.
    bool Internet = false;
    std::vector<std::string> steps;
    void CheckInternet(bool isConnected) { Internet = isConnected; }
    engine::Sequence run(engine::Object& panel) {
        co_await startConnectivityCheck(*this, [this](bool c) { CheckInternet(c); });
        // The panel is only observed here: startConnectivityCheck shows it and
        // hideInternetLoadingPanel hides it. Its state has to be read before the hide call, or the
        // first step would always say hidden.
        steps.push_back(panel.activeSelf() ? "panel shown after the check" : "panel hidden during the check");
        hideInternetLoadingPanel();
        steps.push_back(Internet ? "send" : "offline");
    }
};

TEST(NetInternetChecker, TheGateShowsThePanelWhileTheCheckRunsThenBranches) {
    RecordingServer server;
    CheckerScene scene(server.url());
    auto& caller = scene.e->world().create("menu").addComponent<GateCaller>();
    scene.e->world().wakePending();
    caller.startSequence(caller.run(*scene.panel));
    // No frame has run since the start, so the panel must already be shown in the sequence's first
    // stretch, before it waits for the reply.
    EXPECT_TRUE(scene.panel->activeSelf());
    ASSERT_TRUE(scene.e.runUntil([&] { return caller.steps.size() == 2; }));
    EXPECT_EQ(caller.steps, (std::vector<std::string>{"panel shown after the check", "send"}));
    EXPECT_FALSE(scene.panel->activeSelf());
}

TEST(NetInternetChecker, ACheckWhoseRunnerGoesAwayCancelsItsRequestAndStaysSilent) {
    net_test::SilentListener silent;
    CheckerScene scene("http://127.0.0.1:" + std::to_string(silent.port()));
    // The sequence runs on an object of its own, so destroying it ends the check while the checker
    // and the engine live on.
    auto& runner = scene.e->world().create("runner").addComponent<net_test::Host>();
    scene.e->world().wakePending();
    int answers = 0;
    runner.startSequence(scene.checker->CheckInternetConnection([&](bool) { ++answers; }));
    scene.e.headless().frames(2);
    // Shows that the request really was under way; without this, the zero after the destruction
    // would prove nothing.
    EXPECT_EQ(scene.e.web().inFlight(), 1u);
    scene.e->world().destroy(runner.object());
    scene.e.headless().frames(2);
    EXPECT_EQ(scene.e.web().inFlight(), 0u);
    // Cancelling is not a failed check: the callback must not be called even with false.
    EXPECT_EQ(answers, 0);
}

} // namespace
