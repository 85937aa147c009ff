/*
 * Builds timestamped log lines and writes them to standard error. appendLogLine formats into the
 * caller's own buffer without a lock, and logLines writes a finished buffer in one locked call, so
 * threads wait for each other only during the write. logLine joins the two for a single line. The
 * writers copy bytes as they come, so request text has to pass through sanitizedForLog before it
 * is put into a line.
 */
#include "server/backend/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace quorzy::backend {

namespace {

// "2026-01-31T12:34:56.789Z ": the date and time of day are formatted again only when the second changes,
// since a busy server logs thousands of lines a second.
void appendUtcTimestamp(std::string& out) {
    using namespace std::chrono;
    // Each thread caches its own second, so no lock is needed; -1 makes the first call format the
    // text.
    thread_local std::time_t formattedSecond = -1;
    thread_local char secondText[64];
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    if (seconds != formattedSecond) {
        std::tm parts{};
        gmtime_r(&seconds, &parts);
        std::snprintf(secondText, sizeof secondText, "%04d-%02d-%02dT%02d:%02d:%02d", parts.tm_year + 1900,
                      parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
        formattedSecond = seconds;
    }
    // With 1,234,056 ms since the epoch this is 56, written below as ".056Z ".
    const auto millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    const char fraction[] = {'.',
                             static_cast<char>('0' + millis / 100),
                             static_cast<char>('0' + millis / 10 % 10),
                             static_cast<char>('0' + millis % 10),
                             'Z',
                             ' '};
    out += secondText;
    out.append(fraction, sizeof fraction);
}

} // namespace

void appendLogLine(std::string& lines, std::string_view line) {
    appendUtcTimestamp(lines);
    lines += line;
    lines += '\n';
}

void logLines(std::string_view lines) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    std::fflush(stderr);
}

void logLine(std::string_view line) {
    std::string text;
    appendLogLine(text, line);
    logLines(text);
}

std::string sanitizedForLog(std::string_view text, std::size_t maxLength) {
    std::string out;
    out.reserve(std::min(text.size(), maxLength));
    for (char c : text.substr(0, maxLength)) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
        // bytes without this cast.
        const auto byte = static_cast<unsigned char>(c);
        out += (byte < 0x20 || byte == 0x7f) ? '?' : c;
    }
    // The limit counts input bytes, so a cut text comes out maxLength + 3 bytes long.
    if (text.size() > maxLength) out += "...";
    return out;
}

} // namespace quorzy::backend
