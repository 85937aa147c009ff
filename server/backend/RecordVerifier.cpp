/*
 * Plays uploaded run records again with the game binary in a confined child process and stores
 * those whose replay exits with code 0. start checks the binary before an object exists; submit
 * then lists a job in waiting_ and posts a task, and on a worker thread take removes the job and
 * verify plays it. Submitters and workers share waiting_ under mutex_. A submitter learns only
 * whether the job was queued; the verdict goes to the log.
 */
#include "server/backend/RecordVerifier.h"

#include "server/backend/Log.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quorzy::backend {

namespace {

const char* boardName(Board board) { return board == Board::Mega ? "mega" : "quorzy"; }

// The flush comes before the test, so a write that fails only when the buffer is emptied, as on a
// full disk, still gives false.
bool writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// Why a replay that did not end as recorded failed, for the operator's log.
std::string failure(const ProcessEnd& end) {
    if (end.overCpu) return "stopped at its CPU cap";
    if (end.overTime) return "stopped at its time cap";
    if (end.exitCode == 3) return "it does not end as it says: " + end.outputTail;
    if (end.exitCode == 2) return "the game refused it: " + end.outputTail;
    return "the game ended with code " + std::to_string(end.exitCode) + ": " + end.outputTail;
}

} // namespace

Result<std::unique_ptr<RecordVerifier>> RecordVerifier::start(Settings settings, Storage& storage) {
    std::error_code error;
    std::filesystem::remove_all(settings.workFolder, error); // folders of runs a killed server left behind
    if (::mkdir(settings.workFolder.c_str(), 0700) != 0 && errno != EEXIST)
        return Error{"cannot create " + settings.workFolder.string() + ": " + std::strerror(errno)};
    const std::filesystem::path probe = settings.workFolder / "version";
    std::filesystem::create_directory(probe, error);
    const std::atomic<bool> never{false};
    auto asked = runConfined(settings.gameBinary, {"--version"}, probe, settings.caps, never);
    std::filesystem::remove_all(probe, error);
    if (!asked) return asked.error();
    // "quorzy 1.2.3"
    const std::string& answer = asked->outputTail;
    // In "quorzy 1.2.3" the last space is at index 6, so the build becomes "1.2.3".
    const auto space = answer.rfind(' ');
    if (asked->exitCode != 0 || space == std::string::npos)
        return Error{settings.gameBinary.string() + " --version did not answer with a version: " + answer};
    std::string build = answer.substr(space + 1);
    return std::unique_ptr<RecordVerifier>(new RecordVerifier(std::move(settings), storage, std::move(build)));
}

RecordVerifier::RecordVerifier(Settings settings, Storage& storage, std::string build)
    : settings_(std::move(settings)), storage_(storage), build_(std::move(build)),
      pool_(settings_.workers, settings_.queue) {}

RecordVerifier::~RecordVerifier() {
    // The flag goes up first so that a replay already under way, which was handed it, can see it
    // while the pool stops.
    stopping_ = true;
    pool_.stop();
}

bool RecordVerifier::submit(Job job) {
    const Key key{job.accountId, job.board};
    auto shared = std::make_shared<Job>(std::move(job));
    {
        std::lock_guard lock(mutex_);
        // The queued task holds this same shared job, so overwriting the content is enough: the
        // older record is dropped, the task plays the newer one, and no second place in the queue
        // is used.
        if (const auto found = waiting_.find(key); found != waiting_.end()) {
            *found->second = std::move(*shared);
            return true;
        }
        waiting_[key] = shared;
    }
    if (pool_.tryPost({[this, key, shared]() mutable { verify(take(key, shared)); }, {}})) return true;
    std::lock_guard lock(mutex_);
    waiting_.erase(key);
    return false;
}

RecordVerifier::Job RecordVerifier::take(const Key& key, std::shared_ptr<Job>& waiting) {
    std::lock_guard lock(mutex_);
    // Erased under the lock that submit holds to overwrite, so a later upload finds no entry and
    // queues its own job instead of changing one that is being moved out.
    waiting_.erase(key);
    return std::move(*waiting);
}

Result<std::filesystem::path> RecordVerifier::privateFolder() {
    // The atomic counter gives two workers different names, such as run-0 and run-1, and mkdir
    // fails on a name that exists, so two runs never share a folder.
    const std::filesystem::path folder = settings_.workFolder / ("run-" + std::to_string(nextFolder_++));
    if (::mkdir(folder.c_str(), 0700) != 0)
        return Error{"cannot create " + folder.string() + ": " + std::strerror(errno)};
    return folder;
}

void RecordVerifier::verify(const Job& job) {
    const std::string what =
        "run record of account " + std::to_string(job.accountId) + " on the " + boardName(job.board) + " board";
    auto folder = privateFolder();
    if (!folder) return logLine(what + " not verified: " + folder.error().message);
    // Starts as an error so that a failed write leaves by the same path as a failed launch, after
    // the folder is removed.
    Result<ProcessEnd> played = Error{"the record could not be written"};
    if (writeFile(*folder / "record.qzr", job.record))
        played = runConfined(settings_.gameBinary, {"--replay", "record.qzr", "--headless", "--data-dir", "data"},
                             *folder, settings_.caps, stopping_);
    std::error_code ignored;
    std::filesystem::remove_all(*folder, ignored);
    if (!played) return logLine(what + " not verified: " + played.error().message);
    if (played->exitCode != 0) return logLine(what + " refused: " + failure(*played));
    auto stored = storage_.storeVerifiedRun(job.accountId, job.board, job.score, job.record);
    if (!stored) return logLine(what + " not kept: " + stored.error().message);
    if (!*stored) return logLine(what + " refused: its score " + std::to_string(job.score) + " is not the best posted");
    logLine(what + " verified at score " + std::to_string(job.score));
}

} // namespace quorzy::backend
