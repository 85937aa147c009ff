#pragma once
// Starting real programs (the servers) from tests: a free loopback port, a child process with its output
// sent to a file, and its exit status.
#include <arpa/inet.h>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_support {

// A TCP (or, with SOCK_DGRAM, UDP) port on 127.0.0.1 that was free a moment ago. It is drawn at random
// below the kernel's range of ephemeral ports: one the kernel hands out would soon be handed out again, as
// the source port of some other test's connection or to another test asking for a free port.
inline int freeLoopbackPort(int type = SOCK_STREAM) {
    constexpr int kFirst = 20000, kCount = 12000; // Linux gives ephemeral ports from 32768 on
    std::random_device seed;
    std::mt19937 draw(seed());
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = kFirst + static_cast<int>(draw() % kCount);
        const int fd = ::socket(AF_INET, type, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (free) return port;
    }
    return 0;
}

// Runs `args` with stdout and stderr appended to `output` ("/dev/null" to drop them); returns the
// child's pid, or 0 when it could not start.
inline pid_t spawnProcess(std::vector<std::string> args, const std::filesystem::path& output) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status of `pid` once it ends, or the killing signal negated.
inline int waitForExit(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

} // namespace testing_support
