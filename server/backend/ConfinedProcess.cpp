#include "server/backend/ConfinedProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorzy::backend {

namespace {

// An address-sanitized game reserves terabytes of address space for its shadow memory, so a backend of that
// build, whose game is sanitized too, caps everything but the address space.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCapAddressSpace = false;
#else
constexpr bool kCapAddressSpace = true;
#endif

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeChild(const char* program, char* const argv[], const char* folder, const char* output,
                              const ProcessCaps& caps) {
    const auto limit = [](int resource, rlim_t soft, rlim_t hard) {
        const rlimit value{soft, hard};
        return ::setrlimit(resource, &value) == 0;
    };
    const auto cpu = static_cast<rlim_t>(caps.cpuSeconds);
    // SIGXCPU at the soft limit, SIGKILL a second later should the program catch it.
    const bool limited = limit(RLIMIT_CPU, cpu, cpu + 1) && limit(RLIMIT_FSIZE, caps.maxFileBytes, caps.maxFileBytes) &&
                         (!kCapAddressSpace || limit(RLIMIT_AS, caps.maxMemoryBytes, caps.maxMemoryBytes)) &&
                         limit(RLIMIT_CORE, 0, 0) && limit(RLIMIT_NOFILE, 64, 64);
    if (!limited || ::chdir(folder) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(126);
    ::setsid(); // its own process group: nothing it starts is left behind when it is killed
    char* const noEnvironment[] = {nullptr};
    ::execve(program, argv, noEnvironment);
    ::_exit(127);
}

std::string lastLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = std::move(line);
    return last.substr(0, 200);
}

// Waits for the child to end within `wall`, looking at `abandon` every tenth of a second; kills its group
// when it does not end in time.
bool endsInTime(pid_t pid, std::chrono::milliseconds wall, const std::atomic<bool>& abandon) {
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0) return true; // no pidfd: the CPU cap alone bounds it
    const auto giveUp = std::chrono::steady_clock::now() + wall;
    bool ended = false;
    while (!ended && !abandon && std::chrono::steady_clock::now() < giveUp) {
        pollfd ready{handle, POLLIN, 0};
        ended = ::poll(&ready, 1, 100) > 0;
    }
    ::close(handle);
    if (ended) return true;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    return false;
}

} // namespace

Result<ProcessEnd> runConfined(const std::filesystem::path& program, const std::vector<std::string>& args,
                               const std::filesystem::path& folder, const ProcessCaps& caps,
                               const std::atomic<bool>& abandon) {
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string where = folder.string();
    const std::string output = (folder / "output.txt").string();

    const pid_t pid = ::fork();
    if (pid < 0) return Error{std::string("cannot start ") + program.string() + ": " + std::strerror(errno)};
    if (pid == 0) becomeChild(words[0].c_str(), argv.data(), where.c_str(), output.c_str(), caps);

    ProcessEnd end;
    end.overTime = !endsInTime(pid, caps.wallTime, abandon);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    end.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        end.overCpu = WTERMSIG(status) == SIGXCPU || (WTERMSIG(status) == SIGKILL && !end.overTime);
    end.outputTail = lastLine(output);
    return end;
}

} // namespace quorzy::backend
