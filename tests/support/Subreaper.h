#pragma once
// Makes the test process the parent of every orphan among its descendants, so a daemon that something it
// started has launched in the background (a D-Bus bus, say) shows up as a child of the test.
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

inline bool becomeSubreaper() { return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; }

// The pids of this process's living children.
inline std::vector<pid_t> childrenOfThisProcess() {
    std::vector<pid_t> children;
    const std::string self = std::to_string(::getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream status(entry.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("PPid:", 0) == 0) {
                if (line.substr(line.find_first_not_of(" \t", 5)) == self)
                    children.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
                break;
            }
    }
    return children;
}

// Ends the children found above; they were started on this test's behalf.
inline void endChildren(const std::vector<pid_t>& children) {
    for (pid_t child : children) ::kill(child, SIGKILL);
}

} // namespace testing_support
