#pragma once
// The two leaderboards' replies, built once and served from memory until a score that could change the
// board's top rows is raised, or an account goes. Reading a board then costs no query and no JSON.

#include "server/backend/HttpReply.h"
#include "server/backend/Storage.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quorzy::backend {

class BoardReplies {
  public:
    explicit BoardReplies(Storage& storage);

    ApiResult<Reply> read(Board board);
    // After a score of this account on this board has been raised to `score`.
    void scoreRaised(Board board, std::int64_t accountId, std::int64_t score);
    // After an account was deleted: its rows leave both boards.
    void accountRemoved();

  private:
    struct Built {
        std::vector<BoardEntry> entries;
        std::string body;
    };
    struct Slot {
        std::mutex mutex;
        std::shared_ptr<const Built> built; // null: build at the next read
        std::uint64_t generation = 0;       // counts invalidations, so a build that raced one is not kept
    };

    Slot& slot(Board board) { return board == Board::Mega ? mega_ : quorzy_; }
    void invalidate(Slot& slot);

    Storage& storage_;
    Slot mega_;
    Slot quorzy_;
};

} // namespace quorzy::backend
