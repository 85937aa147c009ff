/*
 * Keeps run records as files in one directory: numbered recent runs, plus the best run of each
 * mode and of each mode and scene. Adding a run saves it under the next number, removes the oldest
 * beyond the kept count, then offers it to both best files. Writes go to a temporary file that is
 * renamed into place, and reads go through decodeRecord, so a damaged file comes back as an error.
 */
#include "replay/RecordStore.h"

#include "replay/RecordCodec.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace quorzy::replay {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kRunPrefix = "run-";
constexpr std::string_view kExtension = ".qzr";

// The n of run-<n>.qzr, or nothing for another name.
std::optional<unsigned long long> runNumber(const std::string& name) {
    // A leftover run-000012.qzr.tmp fails the extension test and is not counted as a run.
    if (!name.starts_with(kRunPrefix) || !name.ends_with(kExtension)) return std::nullopt;
    const char* first = name.data() + kRunPrefix.size();
    const char* last = name.data() + name.size() - kExtension.size();
    unsigned long long n = 0;
    auto [ptr, ec] = std::from_chars(first, last, n);
    // run-000012.qzr gives 12. Refused are an empty number, one too large for the type, and one
    // followed by other characters, as in run-12a.qzr.
    if (ec != std::errc{} || ptr != last || first == last) return std::nullopt;
    return n;
}

// A mode as a file name: letters, digits, '-' and '_' stay, anything else becomes '_'.
std::string fileSafe(const std::string& mode) {
    std::string out = mode.empty() ? "none" : mode.substr(0, 64);
    for (char& c : out)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    return out;
}

// Writes `record` to `best` unless the record kept there scores at least as much.
engine::Status keepIfBest(const fs::path& best, const RunRecord& record) {
    const auto kept = readRecordFile(best);
    // A damaged best is replaced rather than kept forever.
    if (kept && kept.value().outcome.score >= record.outcome.score) return engine::Ok{};
    return writeRecordFile(best, record);
}

std::string padded(unsigned long long n) {
    std::string digits = std::to_string(n);
    // 42 becomes 000042, so names sort in run order up to 999999; the test keeps the unsigned
    // subtraction from wrapping on longer numbers.
    return std::string(digits.size() < 6 ? 6 - digits.size() : 0, '0') + digits;
}
} // namespace

engine::Result<RunRecord> readRecordFile(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return engine::Error{file.string() + ": not a record file"};
    const auto size = fs::file_size(file, error);
    // Tested before the buffer below is allocated at this size.
    if (error || size > kMaxRecordBytes) return engine::Error{file.string() + ": too large for a run record"};
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that did not open or gave fewer bytes than its size leaves the stream failed. An
    // empty file gets past this and decodeRecord refuses it as too short.
    if (!in) return engine::Error{file.string() + ": cannot read"};
    auto record = decodeRecord(bytes);
    if (!record) return engine::Error{file.string() + ": " + record.error()};
    return record;
}

engine::Status writeRecordFile(const fs::path& file, const RunRecord& record) {
    const std::vector<std::uint8_t> bytes = encodeRecord(record);
    fs::path temporary = file;
    // Beside the target, so the rename stays within one directory and a write that fails leaves
    // the old file untouched.
    temporary += ".tmp";
    {
        // The enclosing block closes the stream, flushing its buffer, before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return engine::Error{"cannot write " + temporary.string()};
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    if (error) return engine::Error{"cannot save " + file.string() + ": " + error.message()};
    return engine::Ok{};
}

fs::path RecordStore::bestFile(const std::string& mode) const {
    return directory_ / ("best-" + fileSafe(mode) + std::string(kExtension));
}

fs::path RecordStore::bestFile(const std::string& mode, const std::string& scene) const {
    return directory_ / ("best-" + fileSafe(mode) + "-" + fileSafe(scene) + std::string(kExtension));
}

engine::Status RecordStore::add(const RunRecord& record) {
    std::error_code error;
    fs::create_directories(directory_, error);
    if (error) return engine::Error{"cannot make " + directory_.string() + ": " + error.message()};

    std::vector<unsigned long long> runs;
    for (const auto& entry : fs::directory_iterator(directory_, error))
        if (auto n = runNumber(entry.path().filename().string())) runs.push_back(*n);
    std::sort(runs.begin(), runs.end());
    // One past the highest number, not the count, since older runs have been removed.
    const unsigned long long next = runs.empty() ? 1 : runs.back() + 1;
    const auto runFile = [&](unsigned long long n) {
        return directory_ / (std::string(kRunPrefix) + padded(n) + std::string(kExtension));
    };
    if (auto written = writeRecordFile(runFile(next), record); !written) return written;
    runs.push_back(next);
    // The list is sorted, so the oldest go first: with runs 4 to 7 and a kept count of 3, only run
    // 4 goes. Adding on the left avoids an unsigned wrap when there are few runs. A failed removal
    // is ignored; the file is listed again at the next add.
    for (std::size_t i = 0; i + kKeptRuns < runs.size(); ++i) fs::remove(runFile(runs[i]), error);

    // The numbered file is already saved, so an error from here on means only that a best file was
    // not updated.
    if (auto kept = keepIfBest(bestFile(record.mode()), record); !kept) return kept;
    return keepIfBest(bestFile(record.mode(), record.start.sceneName), record);
}

} // namespace quorzy::replay
