#pragma once
// One line per event on standard error; lines from concurrent threads never interleave.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorzy::backend {

void logLine(std::string_view line);

// Appends `line` to `lines` as logLine would write it, stamped with the time now; logLines then writes such a
// block of lines at once, as one piece among the other threads' lines.
void appendLogLine(std::string& lines, std::string_view line);
void logLines(std::string_view lines);

// Makes text from a request safe for one log line: control bytes become '?', long text is cut.
std::string sanitizedForLog(std::string_view text, std::size_t maxLength = 200);

} // namespace quorzy::backend
