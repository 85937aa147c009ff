#pragma once
// Run records kept in a folder: the last `kKeptRuns` attempts as run-<n>.qzr (n counts up; the oldest goes
// first), the best of each mode as best-<mode>.qzr and the best of each mode in each world (the level's
// scene) as best-<mode>-<scene>.qzr (the highest score; a tie keeps the older one).
// Files are written to a temporary name and renamed, so a killed game never leaves half a record.
#include "engine/core/Result.h"
#include "replay/RunRecord.h"

#include <filesystem>
#include <string>

namespace quorzy::replay {

inline constexpr std::size_t kKeptRuns = 20;

// Reads and decodes one record file; a missing, oversized or malformed file is an error naming it.
engine::Result<RunRecord> readRecordFile(const std::filesystem::path& file);
engine::Status writeRecordFile(const std::filesystem::path& file, const RunRecord& record);

class RecordStore {
public:
    explicit RecordStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

    // Keeps `record` as the newest run, and as its mode's and its world's best when it beats the one kept.
    engine::Status add(const RunRecord& record);

    const std::filesystem::path& directory() const { return directory_; }
    // The file of a mode's best run (which may not exist yet).
    std::filesystem::path bestFile(const std::string& mode) const;
    // The file of a mode's best run in one world, `scene` the level's scene name (which may not exist yet).
    std::filesystem::path bestFile(const std::string& mode, const std::string& scene) const;

private:
    std::filesystem::path directory_;
};

} // namespace quorzy::replay
