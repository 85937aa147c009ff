#pragma once
// The preferences store: integer, float and string values by key, kept as one JSON file.
// Saving writes a temporary file, syncs it and renames it over the old one, so a crash never leaves a
// torn file. A file that does not parse is kept aside as "prefs.json.corrupt-<time>" and the store
// starts empty. A read of a missing key, or of a key holding another type, returns the default.
#include "engine/core/Result.h"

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

    const nlohmann::json& values() const { return values_; }
    const std::filesystem::path& file() const { return file_; }

private:
    void loadFile();
    const nlohmann::json* find(std::string_view key) const;

    std::filesystem::path file_;
    Log& log_;
    nlohmann::json values_ = nlohmann::json::object();
    bool dirty_ = false;
};

} // namespace engine
