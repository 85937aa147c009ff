// scripts/run-local, what ./play runs after building: however it ends (the game quitting or failing, or a
// signal to the script), the backend, the session server and the game it started are gone and the backend's
// port is free again.
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using testing_support::TempDir;

bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// A process's command line; empty when it ended while it was read (a stream would throw then).
std::string commandLineOf(const std::filesystem::path& process) {
    const int fd = ::open((process / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string cmdline;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) cmdline.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return cmdline;
}

// Whether a process whose command line holds `needle` is running.
bool processWith(const std::string& needle) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string cmdline = commandLineOf(entry.path());
        if (cmdline.find(needle) != std::string::npos && cmdline.find("run-local") == std::string::npos) return true;
    }
    return false;
}

bool eventually(const std::function<bool()>& condition) {
    for (auto giveUp = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < giveUp;) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

TEST(RunLocal, TheServersAndTheGameStopOnEveryWayOut) {
    const struct Case {
        const char* name;
        std::vector<std::string> gameArgs;
        int signal; // sent once the servers and the game run; 0: none
        int exitCode;
    } cases[] = {
        {"SIGTERM", {"--seconds", "1000000"}, SIGTERM, 143},
        {"SIGINT (Ctrl+C)", {"--seconds", "1000000"}, SIGINT, 130},
        {"SIGHUP (terminal closed)", {"--seconds", "1000000"}, SIGHUP, 129},
        {"the game quits", {"--frames", "3"}, 0, 0},
        {"the game fails", {"--bogus"}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const int port = testing_support::freeLoopbackPort();
        ::setenv("QUORZY_BUILD_DIR", QUORZY_BUILD_DIR, 1);
        ::setenv("QUORZY_BACKEND_PORT", std::to_string(port).c_str(), 1);
        const std::string sessionPort = std::to_string(testing_support::freeLoopbackPort(SOCK_DGRAM));
        ::setenv("QUORZY_SESSION_PORT", sessionPort.c_str(), 1);
        const std::string sessiond = "127.0.0.1:" + sessionPort; // on this case's session server's command line
        ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
        const std::string gameData = (dir.path() / "game").string(); // marks this case's game process
        std::vector<std::string> args{std::string(QUORZY_SOURCE_DIR) + "/scripts/run-local", "--headless", "--data-dir",
                                      gameData};
        args.insert(args.end(), c.gameArgs.begin(), c.gameArgs.end());
        const pid_t script = testing_support::spawnProcess(args, dir.path() / "output.txt");
        ASSERT_GT(script, 0);
        if (c.signal) {
            ASSERT_TRUE(eventually([&] { return accepts(port) && processWith(sessiond) && processWith(gameData); }));
            ::kill(script, c.signal);
        }
        EXPECT_EQ(testing_support::waitForExit(script), c.exitCode);
        EXPECT_TRUE(eventually([&] { return !accepts(port); })) << "the backend is gone";
        EXPECT_TRUE(eventually([&] { return !processWith(sessiond); })) << "the session server is gone";
        EXPECT_TRUE(eventually([&] { return !processWith(gameData); })) << "the game is gone";
    }
}

} // namespace
