/*
 * Mirrors the score boards of the database in Redis: per board a sorted set for the order, a hash
 * that finds an account's member in it, and a marker that the board was built. Reads, raises and
 * removals go through run, which leases a pooled connection, and call rebuildIfDue before their
 * own command. When Redis cannot be reached, run sets rebuildDue_, so the next call that gets a
 * connection repairs what was missed from the database. Each change is one Lua script, so its
 * lookup and its writes happen as one step for other clients.
 */
#include "server/backend/RedisBoards.h"

#include <hiredis/hiredis.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <unordered_set>

namespace quorzy::backend {

namespace {

using Reply = std::unique_ptr<redisReply, decltype(&freeReplyObject)>;

constexpr timeval kConnectTimeout{1, 0};
constexpr timeval kCommandTimeout{2, 0};
// Sixteen digits, the width of the first field in memberOf. Times must lie between 0 and this
// value, or the difference no longer fits the fixed width and text order stops matching number
// order.
constexpr std::int64_t kMaxReachedAtMs = 9'999'999'999'999'999;
constexpr std::int64_t kMaxAccountId = 999'999'999'999'999'999;
constexpr std::int64_t kRebuildEveryMs = 60'000;

std::string boardKey(Board board) { return board == Board::Mega ? "quorzy:board:mega" : "quorzy:board:quorzy"; }
std::string membersKey(Board board) { return boardKey(board) + ":members"; } // account id -> its member
std::string builtKey(Board board) { return boardKey(board) + ":built"; }     // set once a rebuild is complete

// A member sorts its account among equal scores: Redis orders those by member, and a read goes from the
// last member down, so the earlier time and then the lower account id are stored inverted to come first.
// The name rides along, so a read needs nothing else.
std::string memberOf(const BoardEntry& entry) {
    // For time 1000, account 7 and name ann the member is 9999999999998999, then
    // 0999999999999999992, then ":ann". Time 2000 would start with 9999999999997999, which sorts
    // lower and so is read later. The two numbers take 35 characters, which is why entryOf finds
    // the name at index 36, after the colon.
    char order[48];
    std::snprintf(order, sizeof order, "%016lld%019lld", static_cast<long long>(kMaxReachedAtMs - entry.reachedAtMs),
                  static_cast<long long>(kMaxAccountId - entry.accountId));
    return order + (":" + entry.username);
}

std::int64_t numberAt(std::string_view text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

BoardEntry entryOf(std::string_view member, std::string_view score) {
    BoardEntry entry;
    entry.reachedAtMs = kMaxReachedAtMs - numberAt(member.substr(0, 16));
    entry.accountId = kMaxAccountId - numberAt(member.substr(16, 19));
    entry.username = std::string(member.substr(36));
    // Redis keeps scores as doubles and may write large ones with an exponent, so the text is
    // parsed as a double; whole numbers are exact up to 2^53.
    entry.score = static_cast<std::int64_t>(std::stod(std::string(score)));
    return entry;
}

// Only ever raises the account's entry, whoever writes first: a late write-through or a rebuild from an
// older read of the database cannot lower it.
constexpr const char* kRaise = R"lua(
local old = redis.call('HGET', KEYS[2], ARGV[1])
if old then
  local score = redis.call('ZSCORE', KEYS[1], old)
  if score and tonumber(score) >= tonumber(ARGV[2]) then return 0 end
  redis.call('ZREM', KEYS[1], old)
end
redis.call('ZADD', KEYS[1], ARGV[2], ARGV[3])
redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
return 1
)lua";

// KEYS holds pairs of a board and its members hash, so one call can clear several boards in one
// step. A board without the account is skipped, which makes a repeated removal harmless.
constexpr const char* kRemove = R"lua(
for i = 1, #KEYS, 2 do
  local old = redis.call('HGET', KEYS[i + 1], ARGV[1])
  if old then
    redis.call('ZREM', KEYS[i], old)
    redis.call('HDEL', KEYS[i + 1], ARGV[1])
  end
end
return 1
)lua";

// Nil while the board has not been built, which an empty board cannot tell apart otherwise.
constexpr const char* kRead = R"lua(
if redis.call('EXISTS', KEYS[2]) == 0 then return false end
return redis.call('ZREVRANGE', KEYS[1], 0, ARGV[1], 'WITHSCORES')
)lua";

} // namespace

// Owns one hiredis context and frees it once, hence no copies. A context is not thread-safe; the
// lease keeps it with one caller at a time.
class RedisBoards::Connection {
public:
    explicit Connection(redisContext* context) : context_(context) {}
    ~Connection() { redisFree(context_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends the commands in one go and takes their replies in order.
    Result<std::vector<Reply>> pipeline(const std::vector<std::vector<std::string>>& commands) {
        for (const auto& command : commands) {
            std::vector<const char*> argv;
            std::vector<std::size_t> lengths;
            for (const std::string& arg : command) {
                argv.push_back(arg.data());
                lengths.push_back(arg.size());
            }
            // This only adds the command to the context's output buffer; the first redisGetReply
            // below sends them all. Explicit lengths let an argument hold any bytes, and an empty
            // list sends nothing.
            if (redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()) !=
                REDIS_OK)
                return lost();
        }
        std::vector<Reply> replies;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            void* raw = nullptr;
            if (redisGetReply(context_, &raw) != REDIS_OK || !raw) return lost();
            Reply reply(static_cast<redisReply*>(raw), freeReplyObject);
            if (reply->type == REDIS_REPLY_ERROR)
                return Error{"Redis refused a command: " + std::string(reply->str, reply->len)};
            replies.push_back(std::move(reply));
        }
        return replies;
    }

    Result<Reply> command(std::vector<std::string> args) {
        QUORZY_TRY(replies, pipeline({std::move(args)}));
        return std::move(replies->front());
    }

private:
    Error lost() const { return Error{"the Redis connection is lost: " + std::string(context_->errstr), true}; }

    redisContext* context_;
};

RedisBoards::RedisBoards(std::string host, int port, int connections, Storage& storage, Clock clock)
    : host_(std::move(host)), port_(port), storage_(storage), clock_(std::move(clock)), free_(connections) {}

RedisBoards::~RedisBoards() = default;

Result<std::unique_ptr<RedisBoards>> RedisBoards::open(std::string host, int port, int connections, Storage& storage,
                                                       Clock clock) {
    std::unique_ptr<RedisBoards> boards(new RedisBoards(std::move(host), port, connections, storage, std::move(clock)));
    QUORZY_TRY(built, boards->run<Done>([&](Connection& c) { return boards->rebuildIfDue(c); }));
    return boards;
}

Result<RedisBoards::Lease> RedisBoards::acquire() {
    {
        std::unique_lock lock(mutex_);
        // free_ counts the places not in use, whether or not an idle connection exists for them.
        // Taking a place before connecting keeps the total within the limit, and connecting after
        // the lock is gone keeps a slow connect from blocking other callers.
        available_.wait(lock, [&] { return free_ > 0; });
        --free_;
        if (!idle_.empty()) {
            Lease connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
    }
    redisContext* context = redisConnectWithTimeout(host_.c_str(), port_, kConnectTimeout);
    if (!context || context->err) {
        Error error{"cannot reach Redis at " + host_ + ":" + std::to_string(port_) + ": " +
                        (context ? context->errstr : "out of memory"),
                    true};
        if (context) redisFree(context);
        release(nullptr);
        return error;
    }
    // A command without a reply in two seconds fails as a lost connection. That connection must
    // not be used again, because the late reply would be taken for the answer to the next command.
    redisSetTimeout(context, kCommandTimeout);
    return std::make_unique<Connection>(context);
}

// A null lease gives back only the place: the connection was never made or is dropped, and a later
// acquire opens a new one.
void RedisBoards::release(Lease connection) {
    {
        std::lock_guard lock(mutex_);
        ++free_;
        if (connection) idle_.push_back(std::move(connection));
    }
    available_.notify_one();
}

template <class T> Result<T> RedisBoards::run(const std::function<Result<T>(Connection&)>& work) {
    auto lease = acquire();
    if (!lease) {
        std::lock_guard lock(rebuildMutex_);
        rebuildDue_ = true;
        return lease.error();
    }
    auto outcome = work(**lease);
    // After a lost connection it is unknown whether Redis carried out the command, so the boards
    // are marked for a rebuild.
    if (!outcome && outcome.error().unavailable) {
        {
            std::lock_guard lock(rebuildMutex_);
            rebuildDue_ = true;
        }
        release(nullptr);
        return outcome;
    }
    release(std::move(*lease));
    return outcome;
}

Result<Done> RedisBoards::rebuildIfDue(Connection& connection) {
    // Held through the whole rebuild, so other callers wait and then find fresh boards. A caller
    // that wants to set rebuildDue_ meanwhile waits too, so its mark is not wiped by the reset
    // below. The mark and time change only after both boards succeed; with a build at 100000 and
    // no mark, a call at 159999 skips and one at 160000 rebuilds.
    std::lock_guard lock(rebuildMutex_);
    const std::int64_t now = clock_();
    if (!rebuildDue_ && now - builtAtMs_ < kRebuildEveryMs) return Done{};
    for (Board board : {Board::Mega, Board::Quorzy})
        if (auto built = rebuild(connection, board); !built) return built;
    rebuildDue_ = false;
    builtAtMs_ = now;
    return Done{};
}

Result<Done> RedisBoards::rebuild(Connection& connection, Board board) {
    // Taken before the database is read. With a snapshot at 5000, an account missing from the read
    // is removed if its entry dates from 4200 and kept if it dates from 5300.
    const std::int64_t snapshotAtMs = clock_();
    QUORZY_TRY(entries, storage_.topScores(board, -1));
    std::vector<std::vector<std::string>> raises;
    std::unordered_set<std::int64_t> inDatabase;
    for (const BoardEntry& entry : *entries) {
        raises.push_back({"EVAL", kRaise, "2", boardKey(board), membersKey(board), std::to_string(entry.accountId),
                          std::to_string(entry.score), memberOf(entry)});
        inDatabase.insert(entry.accountId);
    }
    if (auto written = connection.pipeline(raises); !written) return written.error();
    // Accounts deleted while this instance could not tell Redis; an entry newer than the read is another
    // instance's fresh score, not a leftover.
    QUORZY_TRY(members, connection.command({"ZRANGE", boardKey(board), "0", "-1", "WITHSCORES"}));
    std::vector<std::vector<std::string>> removals;
    for (std::size_t i = 0; i + 1 < (*members)->elements; i += 2) {
        const redisReply* member = (*members)->element[i];
        const redisReply* score = (*members)->element[i + 1];
        const BoardEntry entry = entryOf({member->str, member->len}, {score->str, score->len});
        if (!inDatabase.count(entry.accountId) && entry.reachedAtMs < snapshotAtMs)
            removals.push_back(
                {"EVAL", kRemove, "2", boardKey(board), membersKey(board), std::to_string(entry.accountId)});
    }
    // Sent last, so a reader that finds the marker on a first build sees a board already filled
    // and pruned.
    removals.push_back({"SET", builtKey(board), "1"});
    QUORZY_TRY(removed, connection.pipeline(removals));
    return Done{};
}

Result<std::vector<BoardEntry>> RedisBoards::top(Board board, int limit) {
    return run<std::vector<BoardEntry>>([&](Connection& c) -> Result<std::vector<BoardEntry>> {
        for (int attempt = 0;; ++attempt) {
            QUORZY_TRY(rebuilt, rebuildIfDue(c));
            // ZREVRANGE includes its end index, so a limit of 10 asks for ranks 0 to 9.
            QUORZY_TRY(reply,
                       c.command({"EVAL", kRead, "2", boardKey(board), builtKey(board), std::to_string(limit - 1)}));
            if ((*reply)->type == REDIS_REPLY_ARRAY) {
                std::vector<BoardEntry> entries;
                for (std::size_t i = 0; i + 1 < (*reply)->elements; i += 2) {
                    const redisReply* member = (*reply)->element[i];
                    const redisReply* score = (*reply)->element[i + 1];
                    entries.push_back(entryOf({member->str, member->len}, {score->str, score->len}));
                }
                return entries;
            }
            // A nil reply on the first pass marks the boards due, and the second pass rebuilds
            // before it reads; a second nil ends the loop with an error. The lock below ends with
            // the pass, before rebuildIfDue takes the same mutex.
            if (attempt > 0) return Error{"Redis lost the board again right after it was rebuilt"};
            // Redis started afresh since the last build.
            std::lock_guard lock(rebuildMutex_);
            rebuildDue_ = true;
        }
    });
}

// Succeeds even when the script changes nothing, as when the rebuild just before has already
// brought this score in from the database. An equal score keeps the entry that is there, with its
// earlier time.
Result<Done> RedisBoards::raised(Board board, const BoardEntry& entry) {
    return run<Done>([&](Connection& c) -> Result<Done> {
        QUORZY_TRY(rebuilt, rebuildIfDue(c));
        QUORZY_TRY(reply, c.command({"EVAL", kRaise, "2", boardKey(board), membersKey(board),
                                     std::to_string(entry.accountId), std::to_string(entry.score), memberOf(entry)}));
        return Done{};
    });
}

// The removal follows the rebuild because a rebuild that still read the account from the database
// would put it back. Both boards go in one script, so no reader finds the account on just one of
// them midway.
Result<Done> RedisBoards::removed(std::int64_t accountId) {
    return run<Done>([&](Connection& c) -> Result<Done> {
        QUORZY_TRY(rebuilt, rebuildIfDue(c));
        QUORZY_TRY(reply, c.command({"EVAL", kRemove, "4", boardKey(Board::Mega), membersKey(Board::Mega),
                                     boardKey(Board::Quorzy), membersKey(Board::Quorzy), std::to_string(accountId)}));
        return Done{};
    });
}

} // namespace quorzy::backend
