// The real binary as a child process: a kill -9 in the middle of a burst of score updates loses no
// acknowledged update and leaves a database that opens cleanly; SIGTERM answers the request in flight first.

#include "tests/support/ChildProcess.h"
#include "tests/server/BackendTestServer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>


namespace quorzy::backend::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// quorzy-backend started as a child on a free loopback port; killed with SIGKILL if still running at the end.
class ChildBackend {
public:
    ChildBackend(const std::filesystem::path& dataDir, std::vector<std::string> extraArgs) : port_(testing_support::freeLoopbackPort()) {
        std::vector<std::string> args = {QUORZY_BACKEND_BINARY, "--listen", "127.0.0.1:" + std::to_string(port_),
                                         "--data-dir", dataDir.string(), "--latest-version", "1.8.5"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        pid_ = testing_support::spawnProcess(args, "/dev/null");
        EXPECT_GT(pid_, 0);
        for (int i = 0; i < 500 && client().get("/health").status != 200; ++i) std::this_thread::sleep_for(10ms);
    }

    ~ChildBackend() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

    TestClient client() const { return TestClient(port_); }
    int port() const { return port_; }

    // Sends the signal and returns the exit status (or the killing signal, negated).
    int signalAndWait(int signal) {
        ::kill(pid_, signal);
        const int status = testing_support::waitForExit(pid_);
        pid_ = 0;
        return status;
    }

private:
    int port_;
    pid_t pid_ = 0;
};

const std::vector<std::string> kCheapHashing = {"--argon2-passes", "1", "--argon2-memory-kib", "64"};

TEST(BackendProcess, KillDuringScoreBurstLosesNoAcknowledgedUpdate) {
    TempDir dir;
    const auto dataDir = dir.path() / "data";
    constexpr int kPlayers = 4;
    std::vector<std::int64_t> acknowledged(kPlayers, 0);
    {
        ChildBackend backend(dataDir, kCheapHashing);
        std::vector<std::string> tokens;
        for (int i = 0; i < kPlayers; ++i)
            tokens.push_back(backend.client().signUp("p" + std::to_string(i) + "@example.com", "player" + std::to_string(i)));

        std::vector<std::thread> writers;
        for (int i = 0; i < kPlayers; ++i)
            writers.emplace_back([&, i] {
                httplib::Client client("127.0.0.1", backend.port());
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                const httplib::Headers headers = {{"x-auth-token", tokens[i]}};
                for (std::int64_t score = 1;; ++score) {
                    const auto result = client.Post("/api/update_highest_score", headers,
                                                    json{{"highest_score", score}}.dump(), "application/json");
                    if (!result || result->status != 200) return;
                    acknowledged[i] = score;
                }
            });
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(backend.signalAndWait(SIGKILL), -SIGKILL);
        for (std::thread& writer : writers) writer.join();
    }
    for (int i = 0; i < kPlayers; ++i) ASSERT_GT(acknowledged[i], 0) << "the burst never got going";

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dataDir / "backend.sqlite3").c_str(), &db), SQLITE_OK);
    std::string integrity;
    sqlite3_exec(db, "PRAGMA integrity_check", [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0] ? values[0] : "";
        return 0;
    }, &integrity, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(integrity, "ok");

    ChildBackend restarted(dataDir, kCheapHashing);
    const json board = restarted.client().get("/api/get_highest_score_users/10").json;
    ASSERT_EQ(board.size(), static_cast<std::size_t>(kPlayers));
    for (const json& entry : board) {
        const int player = std::stoi(entry["name"].get<std::string>().substr(6));
        SCOPED_TRACE(player);
        // At most the one update in flight at the kill may have landed unacknowledged.
        EXPECT_GE(entry["highest_score"].get<std::int64_t>(), acknowledged[player]);
        EXPECT_LE(entry["highest_score"].get<std::int64_t>(), acknowledged[player] + 1);
    }
}

TEST(BackendProcess, TerminateAnswersTheRequestInFlightThenExits) {
    TempDir dir;
    // A costly hash keeps the login busy on the server while the signal arrives.
    ChildBackend backend(dir.path() / "data", {"--argon2-passes", "2", "--argon2-memory-kib", "262144"});
    const TestClient client = backend.client();
    ASSERT_EQ(client.post("/api/game/register",
                          json{{"email", "ann@example.com"}, {"password", "secret-123"}, {"username", "ann"}})
                  .status,
              201);
    HttpResult login;
    std::thread inFlight([&] { login = client.login("ann@example.com"); });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(backend.signalAndWait(SIGTERM), 0);
    inFlight.join();
    EXPECT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(client.get("/health").status, 0) << "nothing listens any more";
}

} // namespace
} // namespace quorzy::backend::test
