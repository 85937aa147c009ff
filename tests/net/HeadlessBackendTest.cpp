// Headless runs of the real game against an answering backend: each reply is seen a fixed game time after
// its request however fast or slow the server is, replies still on their way at the last frame are let
// in before the dump, and the same seed, script and replies give the same dump, bit for bit.
#include "engine/backend/curl/CurlWebClient.h"
#include "engine/platform/FixedLatencyWebClient.h"
#include "tests/net/RecordingServer.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using net_test::RecordingServer;
using testing_support::GameRun;
using testing_support::runGame;
using testing_support::TempDir;

constexpr double kFrame = 1.0 / 60;
// One tap starts the run; the avatar then falls to the floor and dies at about 1.6 s, which posts the
// peanut balance at once and, after a connectivity check, the score to the MEGA board.
const std::string kFallScript = "at 0.2 tap\n";

std::vector<std::string> megaRun(const RecordingServer& server, std::vector<std::string> extra) {
    std::vector<std::string> args{"--pref", "mode=megamode", "--seed",       "7",
                                  "--date", "2026-03-14",    "--server-url", server.url("/")};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The game time of the first snapshot whose log holds `needle`; -1 when none does.
double firstTimeLogged(const nlohmann::json& snapshots, const std::string& needle) {
    for (const auto& snapshot : snapshots)
        for (const auto& line : snapshot["log"])
            if (line.get<std::string>().find(needle) != std::string::npos) return snapshot["time"].get<double>();
    return -1;
}

TEST(HeadlessBackend, EachReplyIsSeenAtItsLatencyHoweverFastTheServerAnswers) {
    const struct {
        double latency;
        int serverDelayMs;
    } cases[] = {{0, 0}, {0, 250}, {0.5, 0}, {0.5, 250}, {2, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE("latency " + std::to_string(c.latency) + " s, server " + std::to_string(c.serverDelayMs) + " ms");
        RecordingServer server;
        server.reply({200, R"({"success":true})", "application/json", c.serverDelayMs});
        TempDir dir;
        const GameRun run = runGame(
            dir,
            megaRun(server, {"--seconds", "6", "--dump-every", "0.01", "--reply-latency", std::to_string(c.latency)}),
            kFallScript);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const double sent = firstTimeLogged(run.dump, "Update data success");
        const double answered = firstTimeLogged(run.dump, "totalpeanuts send in API");
        ASSERT_GT(sent, 0);
        ASSERT_GT(answered, 0);
        // Sent in one frame, seen in the first frame that starts at or after its latency.
        EXPECT_NEAR(answered - sent, std::max(c.latency, kFrame), kFrame + 1e-6);
    }
}

TEST(HeadlessBackend, RepliesOnTheirWayAtTheLastFrameAreInTheDumpAndRunsRepeatExactly) {
    RecordingServer server;
    // Stray bytes in a reply that the game logs as it came.
    server.reply({200, "{\"success\":true,\"note\":\"\xff\xfe\"}", "application/json", 40});
    const auto args = megaRun(server, {"--seconds", "1.7", "--reply-latency", "0.4"});
    TempDir first, second;
    const GameRun a = runGame(first, args, kFallScript);
    const GameRun b = runGame(second, args, kFallScript);
    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_TRUE(a.dump.is_object()) << "the dump parses";
    EXPECT_EQ(a.dump["gameState"], 2) << "the avatar died before the last frame";
    const std::string log = a.dump["log"].dump();
    EXPECT_NE(log.find("My Score in MEGA api"), std::string::npos) << log;
    EXPECT_NE(log.find("\xEF\xBF\xBD\xEF\xBF\xBD"), std::string::npos) << "the stray bytes are replaced";
    EXPECT_GT(a.dump["time"].get<double>(), 1.7) << "the run went on until the replies were in";
    EXPECT_TRUE(a.dump.dump() == b.dump.dump()) << "two runs, two different dumps";
    EXPECT_EQ(server.seen().size(), 8u) << "each run: peanuts, connectivity check, score, its run record";
}

TEST(HeadlessBackend, TheRunRecordFollowsTheScorePostAndAFailedUploadIsOnlyLogged) {
    const struct {
        int status;
        const char* body;
        const char* logged;
    } cases[] = {
        {202, R"({"success":true,"msg":"Record queued"})", "Run record for the mega board uploaded"},
        {503, R"("busy")", "Run record for the mega board not uploaded: \"busy\""},
        {400, R"({"success":false,"msg":"The run record is damaged"})",
         "Run record for the mega board not uploaded: The run record is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        RecordingServer server;
        server.reply({200, R"({"success":true})"});
        server.replyAt("/api/run-records/mega", {c.status, c.body});
        TempDir dir;
        const GameRun run = runGame(dir, megaRun(server, {"--seconds", "3"}), kFallScript);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto& log = run.dump["log"];
        EXPECT_NE(std::find(log.begin(), log.end(), c.logged), log.end()) << log.dump();
        std::vector<std::string> posts;
        std::string record;
        for (const auto& seen : server.seen()) {
            if (seen.method != "POST") continue;
            posts.push_back(seen.target);
            if (seen.target == "/api/run-records/mega") {
                record = seen.body;
                EXPECT_EQ(seen.header("Content-Type"), "application/octet-stream");
            }
        }
        EXPECT_EQ(posts,
                  (std::vector<std::string>{"/api/update-data", "/api/update_highest_score", "/api/run-records/mega"}))
            << "the record follows the score post";
        EXPECT_EQ(record.substr(0, 4), "QZRR");
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "runs" / "run-000001.qzr")) << "and stays in the data folder";
    }
}

TEST(HeadlessBackend, AnAssistRunPostsNoScoreToTheBoards) {
    for (const bool assist : {false, true}) {
        SCOPED_TRACE(assist ? "assist speed" : "full speed");
        RecordingServer server;
        server.reply({200, R"({"success":true})", "application/json"});
        TempDir dir;
        const GameRun run = runGame(
            dir, megaRun(server, {"--seconds", "4", "--pref", std::string("assistspeed=") + (assist ? "1" : "0")}),
            kFallScript);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_EQ(run.dump["gameState"], 2) << "the avatar died";
        int posts = 0;
        for (const auto& seen : server.seen()) posts += seen.target == "/api/update_highest_score";
        EXPECT_EQ(posts, assist ? 0 : 1);
        EXPECT_EQ(run.dump["log"].dump().find("Assist run: not posted") != std::string::npos, assist);
    }
}

TEST(HeadlessBackend, AReplyThatNeverComesFailsOnceTheTimeOutHasPassed) {
    net_test::SilentListener silent; // takes the connection, never answers
    double now = 0;
    engine::FixedLatencyWebClient web(
        std::make_unique<engine::CurlWebClient>(), [&now] { return now; }, 0.5, std::chrono::milliseconds(300));
    engine::HttpRequest get;
    get.url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/x";
    const auto id = web.send(get);
    now = 0.49;
    web.poll();
    EXPECT_EQ(web.reply(id).outcome, engine::RequestOutcome::InProgress) << "not due yet";
    EXPECT_EQ(web.pending(), 1u);
    now = 0.5;
    web.poll(); // due: waits in real time, up to the time-out
    EXPECT_EQ(web.reply(id).outcome, engine::RequestOutcome::ConnectionError);
    EXPECT_NE(web.reply(id).error.find("no reply within 300 ms"), std::string::npos) << web.reply(id).error;
    EXPECT_EQ(web.pending(), 0u);
    web.release(id);
}

} // namespace
