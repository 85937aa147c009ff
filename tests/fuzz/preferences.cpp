// The preferences file: loading any bytes, reading every key as each type, and saving what loaded, which
// must load back the same.
#include "engine/platform/Preferences.h"
#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Writes each input as the preferences file in one temporary folder per process, loads it, calls
// the getters on each key, then saves and loads again. A failed save or a difference between the
// two loads aborts, which the fuzzer reports as a crash.
const std::filesystem::path& folder() {
    static const std::filesystem::path made = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorzy-fuzz-prefs-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so pattern holds the real path afterwards.
        if (!mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& dir = folder();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // Preferences reads them.
    std::ofstream(dir / engine::Preferences::kFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    engine::Log log;
    log.setEcho(false);
    engine::Preferences prefs(dir, log);
    for (const auto& [key, value] : prefs.values().items()) {
        (void)prefs.getInt(key);
        (void)prefs.getFloat(key);
        (void)prefs.getString(key);
        (void)prefs.hasKey(key);
    }
    if (!prefs.save()) std::abort();
    engine::Preferences reloaded(dir, log);
    if (reloaded.values() != prefs.values()) std::abort();
    return 0;
}
