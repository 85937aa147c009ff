/*
 * Writes each event to standard error with one call, behind a UTC stamp to the second.
 */
#include "server/sessiond/SessionLog.h"

#include <cstdio>
#include <ctime>

namespace quorzy::sessiond {

void logLine(std::string_view line) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    // The explicit length is needed because a string_view need not end in a null byte.
    std::fprintf(stderr, "%s %.*s\n", stamp, static_cast<int>(line.size()), line.data());
}

} // namespace quorzy::sessiond
