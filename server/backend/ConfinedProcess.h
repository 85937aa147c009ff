#pragma once
// Runs a program as a confined child: no shell, an empty environment, a private working folder, output to
// a file there, and caps on CPU time (the kernel stops it), wall-clock time (we kill it), file size, open
// files and memory. Nothing the child does can outlast its caps or write more than `maxFileBytes`.

#include "server/backend/Result.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorzy::backend {

struct ProcessCaps {
    int cpuSeconds = 5;
    std::chrono::milliseconds wallTime{10'000};
    std::uint64_t maxFileBytes = 1 << 20;
    std::uint64_t maxMemoryBytes = 2ull << 30;
};

struct ProcessEnd {
    int exitCode = -1;      // -1 when a signal ended it
    bool overCpu = false;   // stopped by its CPU cap
    bool overTime = false;  // killed at its wall-clock cap
    double cpuSeconds = 0;  // user and system time it used
    std::string outputTail; // the last line of what it wrote, for the log
};

// `args` without the program; the child's output goes to `folder`/output.txt. Setting `abandon` kills
// the child early (the server is stopping).
Result<ProcessEnd> runConfined(const std::filesystem::path& program, const std::vector<std::string>& args,
                               const std::filesystem::path& folder, const ProcessCaps& caps,
                               const std::atomic<bool>& abandon);

} // namespace quorzy::backend
