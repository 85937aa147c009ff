#pragma once
// The real quorzy-backend binary as a child process of a test, on a free loopback port with its own data
// folder, re-simulating run records with the real game binary.
#include "engine/platform/WebClient.h"
#include "tests/net/NetFixture.h"
#include "tests/support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace e2e_test {

// The quorzy-backend binary serving a fresh data folder on 127.0.0.1; stopped at the end.
class Backend {
public:
    // `extraArgs` are more options of the server, such as its verification caps.
    explicit Backend(const std::filesystem::path& dir, const std::string& latestVersion = "1.8.5",
                     const std::vector<std::string>& extraArgs = {})
        : dataDir_(dir / "data"), logFile_(dir / "backend.log") {
        // A free port can be taken by another test before the server binds it; the server then exits and
        // the port may answer for someone else's server. Start again on another port until it is ours.
        for (int attempt = 0; attempt < 10 && pid_ <= 0; ++attempt) {
            port_ = testing_support::freeLoopbackPort();
            std::vector<std::string> args{
                QUORZY_BACKEND_BINARY, "--listen",        "127.0.0.1:" + std::to_string(port_),
                "--data-dir",          dataDir_.string(), "--latest-version",
                latestVersion,         "--game-binary",   QUORZY_GAME_BINARY};
            args.insert(args.end(), extraArgs.begin(), extraArgs.end());
            pid_ = testing_support::spawnProcess(args, logFile_);
            if (pid_ > 0 && !waitUntilListening()) pid_ = 0;
        }
    }
    ~Backend() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        testing_support::waitForExit(pid_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int port() const { return port_; }
    std::filesystem::path mailDir() const { return dataDir_ / "mail"; }

    // Runs SQL on the server's database beside it, as an operator could.
    bool runSql(const char* sql) const {
        sqlite3* db = nullptr;
        const bool ran = sqlite3_open((dataDir_ / "backend.sqlite3").c_str(), &db) == SQLITE_OK &&
                         sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ran;
    }

    // Polls the health endpoint until it answers 200; false when the process ended or never answered.
    bool waitUntilHealthy(net_test::NetEngine& e) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30); // a hang guard
        while (std::chrono::steady_clock::now() < giveUp) {
            engine::HttpRequest get;
            get.url = url() + "health";
            engine::PlatformRequest request(e->web(), std::move(get));
            if (!e.runUntil([&] { return request.done(); })) return false;
            if (request.reply().status == 200) return true;
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = 0;
                return false;
            }
            ::usleep(20'000);
        }
        return false;
    }

    // The operator command, run beside the serving process.
    int grantNft(const std::string& email) const {
        const pid_t pid = testing_support::spawnProcess(
            {QUORZY_BACKEND_BINARY, "grant-nft", email, "--data-dir", dataDir_.string()}, logFile_);
        return pid > 0 ? testing_support::waitForExit(pid) : -1;
    }

    int terminate() {
        ::kill(pid_, SIGTERM);
        const int status = testing_support::waitForExit(pid_);
        pid_ = 0;
        return status;
    }

    std::string log() const {
        std::ifstream in(logFile_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    // True once the log says this process listens on port_; false (the process gone) when it ended first.
    bool waitUntilListening() {
        const std::string listening = "listening on 127.0.0.1:" + std::to_string(port_) + " ";
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30); // a hang guard
        while (std::chrono::steady_clock::now() < giveUp) {
            if (log().find(listening) != std::string::npos) return true;
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return false;
            ::usleep(5'000);
        }
        ::kill(pid_, SIGKILL);
        testing_support::waitForExit(pid_);
        return false;
    }

    int port_ = 0;
    std::filesystem::path dataDir_, logFile_;
    pid_t pid_ = 0;
};

} // namespace e2e_test
