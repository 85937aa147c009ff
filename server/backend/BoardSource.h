#pragma once
// Where board reads come from and where a raised score is also written: the database itself, or Redis
// beside it.

#include "server/backend/Result.h"
#include "server/backend/Storage.h"

#include <cstdint>
#include <vector>

namespace quorzy::backend {

class BoardSource {
public:
    virtual ~BoardSource() = default;
    // Best first, as Storage::topScores orders them.
    virtual Result<std::vector<BoardEntry>> top(Board board, int limit) = 0;
    // After the database raised the entry's score.
    virtual Result<Done> raised(Board board, const BoardEntry& entry) = 0;
    // After the database deleted the account.
    virtual Result<Done> removed(std::int64_t accountId) = 0;
};

// The boards as the database has them: nothing to write through.
class StorageBoards final : public BoardSource {
public:
    explicit StorageBoards(Storage& storage) : storage_(storage) {}
    Result<std::vector<BoardEntry>> top(Board board, int limit) override { return storage_.topScores(board, limit); }
    Result<Done> raised(Board, const BoardEntry&) override { return Done{}; }
    Result<Done> removed(std::int64_t) override { return Done{}; }

private:
    Storage& storage_;
};

} // namespace quorzy::backend
