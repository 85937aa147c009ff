#include "engine/platform/Preferences.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace engine {

namespace {

std::string timestampForFileName() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

Status writeAll(int fd, const std::string& data) {
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error{std::strerror(errno)};
        }
        written += static_cast<std::size_t>(n);
    }
    return Ok{};
}

Status syncDirectory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return Error{std::strerror(errno)};
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0) return Error{std::strerror(errno)};
    return Ok{};
}

// Writes `data` to `target` so that a reader always sees either the old or the new file whole.
Status writeFileAtomically(const std::filesystem::path& target, const std::string& data) {
    const std::filesystem::path temp = target.string() + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Error{std::strerror(errno)};
    Status status = writeAll(fd, data);
    if (status && ::fsync(fd) != 0) status = Error{std::strerror(errno)};
    ::close(fd);
    if (status && std::rename(temp.c_str(), target.c_str()) != 0) status = Error{std::strerror(errno)};
    if (!status) {
        ::unlink(temp.c_str());
        return status;
    }
    return syncDirectory(target.parent_path());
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
    loadFile();
}

void Preferences::loadFile() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return; // a fresh install: every key reads as its default
    std::stringstream text;
    text << in.rdbuf();
    // Saved values nest a level or two; writing back a deeper file would recurse once per level.
    constexpr int kMaxDepth = 64;
    bool tooDeep = false;
    const auto depthCheck = [&tooDeep](int depth, nlohmann::json::parse_event_t, const nlohmann::json&) {
        tooDeep = tooDeep || depth > kMaxDepth;
        return true;
    };
    nlohmann::json parsed = nlohmann::json::parse(text.str(), depthCheck, false);
    if (!tooDeep && !parsed.is_discarded() && parsed.is_object()) {
        values_ = std::move(parsed);
        return;
    }
    const std::filesystem::path aside = file_.string() + ".corrupt-" + timestampForFileName();
    std::error_code error;
    std::filesystem::rename(file_, aside, error);
    log_.line("Preferences: " + file_.filename().string() + " is not a JSON object; kept aside as " +
              aside.filename().string() + ", starting from defaults");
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
    dirty_ = true;
}

void Preferences::setFloat(std::string_view key, float value) {
    values_[std::string(key)] = static_cast<double>(value);
    dirty_ = true;
}

void Preferences::setString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    dirty_ = true;
}

void Preferences::deleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
        dirty_ = true;
    }
}

void Preferences::deleteAll() {
    values_ = nlohmann::json::object();
    dirty_ = true;
}

Status Preferences::save() {
    dirty_ = false;
    if (file_.empty()) return Ok{};
    Status status = writeFileAtomically(file_, values_.dump(2) + "\n");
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
