#pragma once
// What the server reads of an uploaded run record before it plays it: the container (magic, format
// version, the length of the rest, the CRC-32 over everything before it) and the few fields that decide
// where it may go: the game's build, the run mode, whether it was a soak run or played at assist speed, and
// the score it says it posted. Everything else is the game's own business; re-simulating the record checks it.

#include "server/backend/Result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorzy::backend {

// Far above a long run (a 10-minute record is about 6 KiB); checked while the body is read.
inline constexpr std::size_t kMaxRunRecordBytes = 256 * 1024;

struct RunRecordSummary {
    std::string build; // the game's version that played it
    std::string mode;  // the saved run mode it began with ("megamode", "play&earn", ...)
    bool invincible = false;
    bool assisted = false;        // played at assist speed, which the boards never take
    std::int32_t postedScore = 0; // the points of the last load of the level: what the board got
};

struct RecordRefusal {
    bool foreignFormat = false; // a format version this server does not read
    std::string reason;
};

Result<RunRecordSummary, RecordRefusal> summarizeRunRecord(std::string_view bytes);

} // namespace quorzy::backend
