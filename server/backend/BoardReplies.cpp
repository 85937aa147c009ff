/*
 * Keeps one finished JSON reply per board and rebuilds it from the board source when it is missing
 * or too old. Each board has its own slot and mutex, and the source is called without holding it,
 * so a slow query doesn't block readers of a kept reply. Changes go to the source first and
 * invalidate afterwards; the generation counter connects the two locked sections of a read, so
 * that a change between them is noticed.
 */
#include "server/backend/BoardReplies.h"

#include "server/backend/Boards.h"

#include <algorithm>
#include <utility>

namespace quorzy::backend {

namespace {

nlohmann::json boardRow(const BoardEndpoints& endpoints, const BoardEntry& entry) {
    // Players have one name; the game shows it as "name" and matches its own row by "username".
    nlohmann::json row = {{"name", entry.username}, {endpoints.scoreMember, entry.score}};
    if (endpoints.board == Board::Quorzy) row["username"] = entry.username;
    return row;
}

} // namespace

std::string boardReplyBody(Board board, const std::vector<BoardEntry>& entries) {
    const BoardEndpoints& endpoints = boardEndpoints(board);
    nlohmann::json rows = nlohmann::json::array();
    for (const BoardEntry& entry : entries) rows.push_back(boardRow(endpoints, entry));
    return rows.dump();
}

BoardReplies::BoardReplies(BoardSource& source, Clock clock, std::int64_t maxAgeMs)
    : source_(source), clock_(std::move(clock)), maxAgeMs_(maxAgeMs) {}

// With a limit of 1000, a reply built at 5000 is served at 5999 and rebuilt at 6000.
bool BoardReplies::fresh(const Built& built) const { return maxAgeMs_ == 0 || clock_() - built.builtAtMs < maxAgeMs_; }

ApiResult<Reply> BoardReplies::read(Board board) {
    Slot& s = slot(board);
    std::uint64_t generation = 0;
    std::shared_ptr<const Built> kept;
    {
        std::lock_guard lock(s.mutex);
        if (s.built && fresh(*s.built)) kept = s.built;
        generation = s.generation;
    }
    // Copied outside the lock, so that the connection threads reading the same board do not queue for it.
    if (kept) return Reply{200, kept->body, "application/json", {}};
    const BoardEndpoints& endpoints = boardEndpoints(board);
    // Taken before the query, so the age also covers the time the query takes. Several readers may
    // get here together and each build a reply.
    const std::int64_t builtAtMs = clock_();
    auto entries = source_.top(board, endpoints.size);
    if (!entries) return internalError(entries.error());
    std::string body = boardReplyBody(board, *entries);
    auto built = std::make_shared<const Built>(Built{std::move(*entries), std::move(body), builtAtMs});
    std::lock_guard lock(s.mutex);
    // If the generation was 7 at the start and a raised score made it 8 during the query, these
    // rows may predate that score. This caller still gets them, but the next read builds anew.
    if (s.generation == generation) s.built = built;
    return Reply{200, built->body, "application/json", {}};
}

Result<Done> BoardReplies::scoreRaised(Board board, const BoardEntry& entry) {
    auto written = source_.raised(board, entry);
    Slot& s = slot(board);
    std::lock_guard lock(s.mutex);
    if (!s.built) {
        // A read may be querying right now with nothing built yet; counting up keeps it from
        // storing rows that lack this score.
        ++s.generation;
        return written;
    }
    const std::vector<BoardEntry>& rows = s.built->entries;
    // Below a full board's last row (equal scores rank by who reached them first) nothing shows.
    const bool onBoard =
        std::any_of(rows.begin(), rows.end(), [&](const BoardEntry& e) { return e.accountId == entry.accountId; });
    const bool full = rows.size() >= static_cast<std::size_t>(boardEndpoints(board).size);
    // On a full board whose last score is 500, a newcomer with 500 changes nothing and one with
    // 501 drops the reply. back() is reached only when the board is full, so rows isn't empty.
    // `rows` refers into the built reply and must not be used after invalidate().
    if (onBoard || !full || entry.score > rows.back().score) invalidate(s);
    return written;
}

Result<Done> BoardReplies::accountRemoved(std::int64_t accountId) {
    auto written = source_.removed(accountId);
    for (Slot* s : {&mega_, &quorzy_}) {
        std::lock_guard lock(s->mutex);
        invalidate(*s);
    }
    return written;
}

// The caller must hold the slot's mutex. Readers that already took the shared pointer keep their
// reply alive.
void BoardReplies::invalidate(Slot& s) {
    s.built.reset();
    ++s.generation;
}

} // namespace quorzy::backend
