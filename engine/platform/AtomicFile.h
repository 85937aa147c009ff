#pragma once
// Whole-file saves that a crash or a kill can't leave half written.
#include "engine/core/Result.h"

#include <filesystem>
#include <string>

namespace engine {

// What a save's temporary file adds to the target's name, before the saving process's id: a later
// start can find and remove those a killed save left behind.
inline constexpr const char* kAtomicTempInfix = ".tmp-";

// Writes `data` to `target` so that a reader always sees either the old or the new file whole: a
// temporary beside it (owner-only), synced, renamed over the target, and the folder synced.
Status writeFileAtomically(const std::filesystem::path& target, const std::string& data);

} // namespace engine
