#pragma once
// The preferences store: integer, float and string values by key, kept as one JSON file.
// Saving writes a temporary file, syncs it and renames it over the old one, so a crash never leaves a
// torn file; temporary files of saves that were killed are removed at the next start. Only a regular
// file of at most 1 MiB holding a JSON object nested at most 16 deep is read: anything else (a torn
// file, a FIFO, a device, a directory) is kept aside as "prefs.json.corrupt-<time>" (with "-2", "-3"...
// when that name is taken) and the store starts empty, with one log line. A read of a missing key, or
// of a key holding another type, returns the default. Ill-formed UTF-8 is saved as U+FFFD.
#include "engine/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

class Log;

class Preferences {
public:
    static constexpr const char* kFileName = "prefs.json";

    // An empty `directory` keeps the values in memory only.
    Preferences(std::filesystem::path directory, Log& log);

    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0) const;
    std::string getString(std::string_view key, std::string_view fallback = "") const;
    bool hasKey(std::string_view key) const;

    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();

    // Writes the store to disk now (a "flush").
    Status save();
    void saveIfDirty();
    bool dirty() const { return dirty_; }
    // Counts the changes to the values: a reader that applies them every frame re-reads only after one.
    std::uint64_t generation() const { return generation_; }

    const nlohmann::json& values() const { return values_; }
    const std::filesystem::path& file() const { return file_; }

private:
    void loadFile();
    const nlohmann::json* find(std::string_view key) const;
    void changed() {
        dirty_ = true;
        ++generation_;
    }

    std::filesystem::path file_;
    Log& log_;
    nlohmann::json values_ = nlohmann::json::object();
    bool dirty_ = false;
    std::uint64_t generation_ = 0;
};

} // namespace engine
