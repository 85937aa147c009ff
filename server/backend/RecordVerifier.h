#pragma once
// Re-simulates uploaded run records with the game itself and keeps the ones that end as they say. Each
// record runs as `quorzy --replay FILE --headless` in a confined child process (see ConfinedProcess.h) in
// a private folder that goes when it ends, on a fixed number of workers behind a bounded queue. A record
// counts when the replay ends at the recorded frame, score and state, and its score is still the account's
// best on the board; then it replaces the account's record there. The queue holds one record per account
// and board: a newer upload takes the place of the one still waiting, so no player fills it alone.

#include "server/backend/ConfinedProcess.h"
#include "server/backend/Storage.h"
#include "server/backend/WorkerPool.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace quorzy::backend {

class RecordVerifier {
public:
    struct Settings {
        std::filesystem::path gameBinary;
        std::filesystem::path workFolder; // private folders of the runs go here
        int workers;
        std::size_t queue;
        ProcessCaps caps;
    };
    struct Job {
        std::int64_t accountId;
        Board board;
        std::int64_t score; // what the record says the board got
        std::string record;
    };

    // Asks the game binary for its version; an error says why records cannot be verified here.
    static Result<std::unique_ptr<RecordVerifier>> start(Settings settings, Storage& storage);
    ~RecordVerifier();
    RecordVerifier(const RecordVerifier&) = delete;
    RecordVerifier& operator=(const RecordVerifier&) = delete;

    // The game's build whose records this server plays.
    const std::string& build() const { return build_; }
    // False when the queue is full.
    bool submit(Job job);
    using Key = std::pair<std::int64_t, Board>;
    // Blocks until every record submitted so far has been played.
    void waitIdle() { pool_.waitIdle(); }

private:
    RecordVerifier(Settings settings, Storage& storage, std::string build);
    void verify(const Job& job);
    // The job waiting under `key`, taken off the waiting list as a worker starts it.
    Job take(const Key& key, std::shared_ptr<Job>& waiting);
    // A fresh owner-only folder under workFolder.
    Result<std::filesystem::path> privateFolder();

    Settings settings_;
    Storage& storage_;
    std::string build_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> nextFolder_{0};
    std::mutex mutex_;
    std::map<Key, std::shared_ptr<Job>> waiting_; // queued, not started
    WorkerPool pool_;                             // last: its threads use everything above
};

} // namespace quorzy::backend
