// The real binary as a child process: a kill -9 in the middle of a burst of score updates loses no
// acknowledged update and leaves a database that opens cleanly; SIGTERM answers the request in flight first;
// request log lines show while the server runs, and every one of them is in the log once it has exited.

#include "tests/server/BackendTestServer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quorzy::backend::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

TEST(BackendProcess, KillDuringScoreBurstLosesNoAcknowledgedUpdate) {
    TempDir dir;
    const auto dataDir = dir.path() / "data";
    constexpr int kPlayers = 4;
    // Each writer touches only its own element, and the main thread reads them after the joins, so
    // no lock is needed.
    std::vector<std::int64_t> acknowledged(kPlayers, 0);
    {
        BackendProcess backend(dataDir, kCheapHashing);
        std::vector<std::string> tokens;
        for (int i = 0; i < kPlayers; ++i)
            tokens.push_back(
                backend.client().signUp("p" + std::to_string(i) + "@example.com", "player" + std::to_string(i)));

        std::vector<std::thread> writers;
        for (int i = 0; i < kPlayers; ++i)
            writers.emplace_back([&, i] {
                // Each thread has its own client on a connection that stays open. Turning off the
                // TCP delay keeps small requests from being held back, so more updates fit into
                // the burst.
                httplib::Client client("127.0.0.1", backend.port());
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                const httplib::Headers headers = {{"x-auth-token", tokens[i]}};
                // Scores rise by one, so each update is a new best and has to be stored. The loop
                // has no other end than a failed request, which the kill brings about.
                for (std::int64_t score = 1;; ++score) {
                    const auto result = client.Post("/api/update_highest_score", headers,
                                                    json{{"highest_score", score}}.dump(), "application/json");
                    if (!result || result->status != 200) return;
                    // Noted only after the 200 has arrived, so this never claims more than the
                    // server has confirmed.
                    acknowledged[i] = score;
                }
            });
        std::this_thread::sleep_for(300ms);
        // A process ended by a signal is reported as the negative signal number. The joins must
        // come after this line, since the writers would not stop while the server answers.
        EXPECT_EQ(backend.signalAndWait(SIGKILL), -SIGKILL);
        for (std::thread& writer : writers) writer.join();
    }
    for (int i = 0; i < kPlayers; ++i) ASSERT_GT(acknowledged[i], 0) << "the burst never got going";

    sqlite3* db = nullptr;
    // Opened before a backend starts on this directory again, so the check sees what the kill
    // left, after nothing but SQLite's own recovery.
    ASSERT_EQ(sqlite3_open((dataDir / "backend.sqlite3").c_str(), &db), SQLITE_OK);
    std::string integrity;
    // The callback runs once per result row, and a sound database gives the single row "ok". If
    // the query itself fails, the string stays empty and the comparison below fails too.
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] ? values[0] : "";
            return 0;
        },
        &integrity, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(integrity, "ok");

    BackendProcess restarted(dataDir, kCheapHashing);
    const json board = restarted.client().get("/api/get_highest_score_users/10").json;
    ASSERT_EQ(board.size(), static_cast<std::size_t>(kPlayers));
    for (const json& entry : board) {
        // Cuts off the six letters of "player", so "player3" gives index 3 in `acknowledged`.
        const int player = std::stoi(entry["name"].get<std::string>().substr(6));
        SCOPED_TRACE(player);
        // At most the one update in flight at the kill may have landed unacknowledged.
        EXPECT_GE(entry["highest_score"].get<std::int64_t>(), acknowledged[player]);
        // With 41 acknowledged, 41 and 42 pass. 40 would be a lost update, and 43 was never sent,
        // because a writer waits for each answer before it posts the next score.
        EXPECT_LE(entry["highest_score"].get<std::int64_t>(), acknowledged[player] + 1);
    }
}

TEST(BackendProcess, TerminateAnswersTheRequestInFlightThenExits) {
    TempDir dir;
    // A costly hash keeps the login busy on the server while the signal arrives.
    BackendProcess backend(dir.path() / "data", {"--argon2-passes", "2", "--argon2-memory-kib", "262144"});
    const TestClient client = backend.client();
    // Registers without logging in, so that the login below is not refused for an existing
    // session.
    ASSERT_EQ(client
                  .post("/api/game/register",
                        json{{"email", "ann@example.com"}, {"password", "secret-123"}, {"username", "ann"}})
                  .status,
              201);
    HttpResult login;
    std::thread inFlight([&] { login = client.login("ann@example.com"); });
    // Gives the login time to arrive before the signal. The hash makes two passes over 262,144
    // KiB, which is 256 MiB, so it should still be running after 50 ms.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(backend.signalAndWait(SIGTERM), 0);
    // `login` is written by the other thread and may be read only after this join.
    inFlight.join();
    EXPECT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(client.get("/health").status, 0) << "nothing listens any more";
}

// Opens the log anew on every call, so it sees what has been written up to then. A file that does
// not exist yet counts as 0 lines.
long requestLines(const std::filesystem::path& log, const std::string& request) {
    std::ifstream in(log);
    long count = 0;
    for (std::string line; std::getline(in, line);) count += line.find(request) != std::string::npos;
    return count;
}

TEST(BackendProcess, RequestLinesShowWhileServingAndAllHaveBeenWrittenAtExit) {
    TempDir dir;
    const auto log = dir.path() / "backend.log";
    BackendProcess backend(dir.path() / "data", kCheapHashing, log);
    const TestClient client = backend.client();
    // The spaces at both ends make the path and the status match as whole fields, so a longer path
    // or another status is not counted.
    const std::string versionRead = " GET /api/version/get 200 ";
    ASSERT_EQ(client.get("/api/version/get").status, 200);
    // The line may reach the file after the client has its reply, so this polls for up to 5
    // seconds, 500 times 10 ms.
    for (int i = 0; i < 500 && requestLines(log, versionRead) == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(requestLines(log, versionRead), 1) << "a request line waits for no further requests";

    constexpr int kBurst = 50;
    for (int i = 0; i < kBurst; ++i) ASSERT_EQ(client.get("/api/version/get").status, 200);
    EXPECT_EQ(backend.signalAndWait(SIGTERM), 0);
    // No polling this time: once the process has ended, all 51 lines must be in the file.
    EXPECT_EQ(requestLines(log, versionRead), 1 + kBurst);
}

} // namespace
} // namespace quorzy::backend::test
