#include "engine/platform/Preferences.h"

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// A saved store is a flat object of a few dozen values; anything far larger or deeper is not ours, and
// reading it whole would cost the start-up (and every later save) far more than it is worth.
constexpr std::size_t kMaxFileBytes = 1024 * 1024;
constexpr int kMaxDepth = 16;

std::string timestampForFileName() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// Removes the temporary files of earlier saves whose process is gone (killed mid-save); a live
// process's file is left alone, it may be saving into the same folder right now.
void removeStaleTempFiles(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + kAtomicTempInfix;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH)) ::unlink(entry.path().c_str());
    }
}

// Renames `file` to "<file>.corrupt-<time>", adding "-2", "-3"... when that name is taken, so a second
// damaged file in the same second does not replace the first copy. Returns the name used, or empty.
std::filesystem::path setAside(const std::filesystem::path& file) {
    const std::string base = file.string() + ".corrupt-" + timestampForFileName();
    for (int n = 1; n < 1000; ++n) {
        const std::filesystem::path aside = n == 1 ? base : base + "-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno != EEXIST) break;
    }
    return {};
}

// Reads the saved store: the file's text (none when there is no file), or why it cannot be taken.
Result<std::optional<std::string>> readStoreFile(const std::filesystem::path& file) {
    // Non-blocking, so a FIFO in its place cannot hang the start; the checks go by the opened file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) return std::optional<std::string>{};
    if (fd < 0) return Error{std::strerror(errno)};
    struct stat info {};
    std::string text;
    Status status = Ok{};
    if (::fstat(fd, &info) != 0)
        status = Error{std::strerror(errno)};
    else if (!S_ISREG(info.st_mode))
        status = Error{"is not a regular file"};
    else if (static_cast<std::size_t>(info.st_size) > kMaxFileBytes)
        status = Error{"is larger than 1 MiB"};
    char buffer[16 * 1024];
    while (status) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) status = Error{std::strerror(errno)};
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxFileBytes) status = Error{"is larger than 1 MiB"};
    }
    ::close(fd);
    if (!status) return Error{status.error()};
    return std::optional<std::string>{std::move(text)};
}

// Parses the store's text: a JSON object nested no deeper than kMaxDepth.
Result<nlohmann::json> parseStore(const std::string& text) {
    bool tooDeep = false;
    // Returning false for a too-deep container drops it while parsing, so it never costs memory.
    const auto depthCheck = [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        const bool opens =
            event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth > kMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    nlohmann::json parsed = nlohmann::json::parse(text, depthCheck, false);
    if (tooDeep) return Error{"is nested too deeply"};
    if (parsed.is_discarded() || !parsed.is_object()) return Error{"is not a JSON object"};
    return parsed;
}

} // namespace

Preferences::Preferences(std::filesystem::path directory, Log& log) : log_(log) {
    if (directory.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        log_.line("Preferences: cannot create " + directory.string() + " (" + error.message() +
                  "); values are kept for this run only");
        return;
    }
    file_ = directory / kFileName;
    removeStaleTempFiles(file_);
    loadFile();
}

void Preferences::loadFile() {
    auto text = readStoreFile(file_);
    if (text && !*text) return; // a fresh install: every key reads as its default
    auto parsed = text ? parseStore(**text) : Result<nlohmann::json>{Error{text.error()}};
    if (parsed) {
        values_ = std::move(*parsed);
        return;
    }
    const std::filesystem::path aside = setAside(file_);
    log_.line("Preferences: " + file_.filename().string() + " " + parsed.error() +
              (aside.empty() ? "; it could not be moved aside" : "; kept aside as " + aside.filename().string()) +
              ", starting from defaults");
}

const nlohmann::json* Preferences::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &*it;
}

int Preferences::getInt(std::string_view key, int fallback) const {
    const nlohmann::json* v = find(key);
    if (!v || !v->is_number_integer()) return fallback;
    const auto n = v->get<long long>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return fallback;
    return static_cast<int>(n);
}

float Preferences::getFloat(std::string_view key, float fallback) const {
    const nlohmann::json* v = find(key);
    return v && v->is_number_float() ? v->get<float>() : fallback;
}

std::string Preferences::getString(std::string_view key, std::string_view fallback) const {
    const nlohmann::json* v = find(key);
    return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

bool Preferences::hasKey(std::string_view key) const { return find(key) != nullptr; }

void Preferences::setInt(std::string_view key, int value) {
    values_[std::string(key)] = value;
    changed();
}

void Preferences::setFloat(std::string_view key, float value) {
    values_[std::string(key)] = static_cast<double>(value);
    changed();
}

void Preferences::setString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    changed();
}

void Preferences::deleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
        changed();
    }
}

void Preferences::deleteAll() {
    values_ = nlohmann::json::object();
    changed();
}

Status Preferences::save() {
    dirty_ = false;
    if (file_.empty()) return Ok{};
    // Values set from outside (arguments, replies) may hold ill-formed UTF-8: such bytes are written as
    // U+FFFD rather than failing the save.
    Status status =
        writeFileAtomically(file_, values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    if (!status) {
        dirty_ = true;
        log_.line("Preferences: saving " + file_.filename().string() + " failed: " + status.error());
    }
    return status;
}

void Preferences::saveIfDirty() {
    if (dirty_) save();
}

} // namespace engine
