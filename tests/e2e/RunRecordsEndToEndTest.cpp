// Proven scores against the real quorzy-backend and the real game: a headless run logs in, dies in MEGA,
// posts its score and uploads its record, which the backend re-simulates with the game binary and shows
// on the verified board; tampered records are refused or fail their re-simulation and never rank; a
// record that would run for hours is stopped at its CPU cap while the server keeps answering, a newer
// upload takes the place of the same player's record still waiting, and a full verification queue answers
// 503.
#include "replay/FrameStream.h"
#include "replay/RecordCodec.h"
#include "replay/RecordStore.h"
#include "tests/e2e/BackendProcess.h"
#include "tests/server/RawConnection.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using e2e_test::Backend;
using quorzy::replay::RecordedPref;
using quorzy::replay::RunRecord;
using testing_support::TempDir;

constexpr const char* kPassword = "proven-pass-5521";
constexpr const char* kVerifiedMega = "api/get_highest_score_users/10?verified=1";

struct Client {
    explicit Client(Backend& server) : backend(server) {}
    Backend& backend;
    net_test::NetEngine engine;

    engine::HttpReply send(const std::string& method, const std::string& path, std::string body,
                           const std::string& token = "", const std::string& type = "application/json") {
        engine::HttpRequest request;
        request.method = method;
        request.url = backend.url() + path;
        request.body = std::move(body);
        request.contentType = type;
        if (!token.empty()) request.headers.emplace_back("x-auth-token", token);
        engine::PlatformRequest sent(engine->web(), std::move(request));
        EXPECT_TRUE(engine.runUntil([&] { return sent.done(); })) << "a request hung";
        return sent.reply();
    }
    engine::HttpReply upload(const std::string& board, const std::vector<std::uint8_t>& record,
                             const std::string& token) {
        return send("POST", "api/run-records/" + board, std::string(record.begin(), record.end()), token,
                    "application/octet-stream");
    }
    void signUp(const std::string& name) {
        const nlohmann::json account = {{"email", name + "@example.com"}, {"password", kPassword}, {"username", name}};
        ASSERT_EQ(201, send("POST", "api/game/register", account.dump()).status) << backend.log();
    }
    // Signs up and logs in; the session's token.
    std::string logIn(const std::string& name) {
        signUp(name);
        const nlohmann::json login = {{"email", name + "@example.com"}, {"password", kPassword}, {"isNewBuild", true}};
        const auto reply = nlohmann::json::parse(send("POST", "api/game/login", login.dump()).body, nullptr, false);
        return reply.is_object() ? reply["data"].value("token", "") : "";
    }
    void postMegaScore(const std::string& token, int score) {
        ASSERT_EQ(
            200,
            send("POST", "api/update_highest_score", nlohmann::json{{"highest_score", score}}.dump(), token).status);
    }
    std::string verifiedMega() { return send("GET", kVerifiedMega, "").body; }
};

// Polls the server's log until `line` shows; false after the guard.
bool logShows(const Backend& backend, const std::string& line) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30); // a hang guard
    while (backend.log().find(line) == std::string::npos)
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        else
            ::usleep(20'000);
    return true;
}

using Frames = std::vector<quorzy::replay::RecordedFrame>;

Frames framesOf(const RunRecord& record) {
    Frames frames;
    quorzy::replay::FrameStreamReader reader(record.frames, record.outcome.frames);
    while (!reader.done()) frames.push_back(*reader.next());
    return frames;
}

// The record with its frames replaced by `frames`, then `idleFrames` more with no input.
RunRecord withFrames(RunRecord record, const Frames& frames, std::uint32_t idleFrames = 0) {
    record.frames.clear();
    quorzy::replay::FrameStreamWriter writer(record.frames);
    for (const auto& f : frames) writer.add(f.input, f.seconds, f.screenWidth, f.screenHeight);
    const auto& last = frames.back();
    for (std::uint32_t i = 0; i < idleFrames; ++i) writer.add({}, last.seconds, last.screenWidth, last.screenHeight);
    record.outcome.frames = writer.frames();
    return record;
}

std::vector<std::uint8_t> bytesOf(const RunRecord& record) { return quorzy::replay::encodeRecord(record); }

// Ann logs in from the menu, plays MEGA until she dies and stays on the game-over panel; her record is
// uploaded after her score. The record kept in her data folder is returned.
RunRecord playAnn(Client& client, const TempDir& phone) {
    client.signUp("ann");
    const auto run = testing_support::runGame(
        phone, {"--scene", "0", "--seconds", "60", "--seed", "1", "--server-url", client.backend.url()},
        "at 1 click LogInButton\nat 1.5 type EmailInput ann@example.com\n"
        "at 2 type PasswordInput proven-pass-5521\nat 2.5 click LoginButton\n"
        "at 6 click MegaButton\nevery 0.45 tap from 7 until 40\n");
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_GT(run.dump.value("scoreAPI", 0), 0) << "a run that scores";
    auto record = quorzy::replay::readRecordFile(phone.path() / "runs" / "run-000001.qzr");
    EXPECT_TRUE(record) << record.error();
    return record ? *record : RunRecord{};
}

TEST(E2ERunRecords, ARealRunIsVerifiedAndTamperedRecordsNeverRank) {
    TempDir root, phone;
    Backend backend(root.path());
    Client client{backend};
    ASSERT_TRUE(backend.waitUntilHealthy(client.engine)) << backend.log();
    const RunRecord ann = playAnn(client, phone);
    const int score = ann.outcome.scoreAPI;
    ASSERT_TRUE(
        logShows(backend, "run record of account 1 on the mega board verified at score " + std::to_string(score)))
        << backend.log();
    const std::string annOnly = nlohmann::json::array({{{"highest_score", score}, {"name", "ann"}}}).dump();
    EXPECT_EQ(annOnly, client.verifiedMega());
    const engine::HttpReply download = client.send("GET", "api/run-records/mega/ann", "");
    EXPECT_EQ(200, download.status);
    EXPECT_TRUE(quorzy::replay::decodeRecord(
        std::span(reinterpret_cast<const std::uint8_t*>(download.body.data()), download.body.size())))
        << "the verified record comes back whole";
    EXPECT_EQ(404, client.send("GET", "api/run-records/mega/bob", "").status);
    EXPECT_EQ(404, client.send("GET", "api/run-records/mega/a%20b", "").status) << "not a user name";

    // Bob claims better scores with Ann's record, altered.
    const std::string bob = client.logIn("bob");
    ASSERT_FALSE(bob.empty()) << backend.log();
    const std::vector<std::uint8_t> real = bytesOf(ann);
    RunRecord higher = ann;
    higher.outcome.scoreAPI += 100;
    higher.outcome.score += 100;
    Frames frames = framesOf(ann);
    for (std::size_t i = 0; i + 1 < frames.size(); ++i)
        if (frames[i].input.pointerPressed && !frames[i + 1].input.pointerPressed) {
            std::swap(frames[i].input, frames[i + 1].input); // the first tap, a frame later
            break;
        }
    const RunRecord moved = withFrames(ann, frames);
    RunRecord foreign = ann;
    foreign.start.build = "0.0.1";
    RunRecord assisted = ann;
    assisted.start.prefs.push_back({"assistspeed", RecordedPref::Type::Int, 1, 0, ""});
    std::vector<std::uint8_t> broken = real;
    broken[broken.size() / 2] ^= 0x40;
    const struct {
        const char* name;
        std::vector<std::uint8_t> record;
        int postedScore; // Bob's best score before the upload (posts only ever raise it)
        const char* board;
        bool withToken;
        int status;
        const char* refusal; // in the reply's msg, or the server's log for those re-simulated
    } cases[] = {
        {"one input moved", bytesOf(moved), score, "mega", true, 202, "it does not end as it says: quorzy: the replay"},
        {"score changed", bytesOf(higher), score + 100, "mega", true, 202,
         "it does not end as it says: quorzy: the replay"},
        {"not the best score", real, score + 100, "mega", true, 400, "is not your best on this board"},
        {"truncated",
         {real.begin(), real.begin() + static_cast<std::ptrdiff_t>(real.size() / 2)},
         score,
         "mega",
         true,
         400,
         "The run record is"},
        {"checksum broken", broken, score, "mega", true, 400, "checksum"},
        {"foreign version", bytesOf(foreign), score, "mega", true, 409, "build 0.0.1"},
        {"oversized", std::vector<std::uint8_t>(300 * 1024, 7), score, "mega", true, 413, "KiB"},
        {"wrong board", real, score, "quorzy", true, 400, "not this board's"},
        {"assist speed", bytesOf(assisted), score, "mega", true, 400, "assist-speed run"},
        {"no auth", real, score, "mega", false, 401, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client.postMegaScore(bob, c.postedScore);
        const engine::HttpReply reply = client.upload(c.board, c.record, c.withToken ? bob : "");
        ASSERT_EQ(c.status, reply.status) << reply.body;
        if (c.status == 202)
            EXPECT_TRUE(logShows(backend, std::string("account 2 on the mega board refused: ") + c.refusal))
                << backend.log();
        else
            EXPECT_NE(std::string::npos, reply.body.find(c.refusal)) << reply.body;
        EXPECT_EQ(annOnly, client.verifiedMega()) << "bob never ranks among the verified";
    }
    EXPECT_EQ(404, client.send("GET", "api/run-records/mega/bob", "").status);
}

TEST(E2ERunRecords, ARecordPastTheCpuCapIsStoppedAndAFullQueueAnswers503) {
    TempDir root, phone;
    Backend backend(root.path(), "1.8.5",
                    {"--verify-workers", "1", "--verify-queue", "1", "--verify-cpu-seconds", "1"});
    Client client{backend};
    ASSERT_TRUE(backend.waitUntilHealthy(client.engine)) << backend.log();
    const RunRecord ann = playAnn(client, phone);
    // Hours of the game-over panel after the death: a few bytes of stream, far more than a second of CPU.
    const RunRecord endless = withFrames(ann, framesOf(ann), 20'000'000);
    const std::string bob = client.logIn("bob"), cyd = client.logIn("cyd"), dee = client.logIn("dee");
    for (const std::string& player : {bob, cyd, dee}) client.postMegaScore(player, ann.outcome.scoreAPI);
    const std::vector<std::uint8_t> bytes = bytesOf(endless);
    ASSERT_LT(bytes.size(), 16u * 1024) << "small enough to pass every check before the replay";
    EXPECT_EQ(202, client.upload("mega", bytes, bob).status) << "to the worker";
    ::usleep(300'000); // the worker takes it off the queue
    EXPECT_EQ(202, client.upload("mega", bytes, cyd).status) << "into the queue";
    EXPECT_EQ(202, client.upload("mega", bytes, cyd).status) << "in place of cyd's record still waiting";
    quorzy::backend::test::RawConnection raw(backend.port());
    ASSERT_TRUE(raw.send("POST /api/run-records/mega HTTP/1.1\r\nHost: 127.0.0.1\r\nx-auth-token: " + dee +
                         "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\nContent-Length: " +
                         std::to_string(bytes.size()) + "\r\n\r\n" + std::string(bytes.begin(), bytes.end())));
    const std::string full = raw.readReply(5000);
    EXPECT_EQ(503, quorzy::backend::test::statusOf(full)) << full;
    EXPECT_NE(std::string::npos, full.find("Retry-After: ")) << "the client is told when to come back\n" << full;
    EXPECT_EQ(200, client.send("GET", "health", "").status) << "the server answers while the worker plays";
    EXPECT_TRUE(logShows(backend, "account 2 on the mega board refused: stopped at its CPU cap")) << backend.log();
    EXPECT_TRUE(logShows(backend, "account 3 on the mega board refused: stopped at its CPU cap")) << backend.log();
    EXPECT_NE(std::string::npos, client.verifiedMega().find("\"ann\""));
    EXPECT_EQ(std::string::npos, client.verifiedMega().find("\"bob\""));
}

} // namespace
