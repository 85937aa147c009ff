#pragma once
// The two leaderboards' replies, built once and served from memory until a score that could change the
// board's top rows is raised, or an account goes. Reading a board then costs no query and no JSON. When
// other instances write to the same database, a reply is also rebuilt once it is maxAgeMs old, so their
// scores show within that time.

#include "server/backend/BoardSource.h"
#include "server/backend/Clock.h"
#include "server/backend/HttpReply.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quorzy::backend {

// A board's reply body: its entries as the game reads them, best first.
std::string boardReplyBody(Board board, const std::vector<BoardEntry>& entries);

class BoardReplies {
public:
    // maxAgeMs 0: a reply is kept until a change made here invalidates it.
    BoardReplies(BoardSource& source, Clock clock, std::int64_t maxAgeMs);

    ApiResult<Reply> read(Board board);
    // After the database raised the entry's score on this board; also tells the source.
    Result<Done> scoreRaised(Board board, const BoardEntry& entry);
    // After an account was deleted from the database: its rows leave both boards.
    Result<Done> accountRemoved(std::int64_t accountId);

private:
    struct Built {
        std::vector<BoardEntry> entries;
        std::string body;
        std::int64_t builtAtMs;
    };
    struct Slot {
        std::mutex mutex;
        std::shared_ptr<const Built> built; // null: build at the next read
        std::uint64_t generation = 0;       // counts invalidations, so a build that raced one is not kept
    };

    Slot& slot(Board board) { return board == Board::Mega ? mega_ : quorzy_; }
    void invalidate(Slot& slot);
    bool fresh(const Built& built) const;

    BoardSource& source_;
    Clock clock_;
    std::int64_t maxAgeMs_;
    Slot mega_;
    Slot quorzy_;
};

} // namespace quorzy::backend
