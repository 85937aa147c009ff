#pragma once
// Both boards as Redis sorted sets that every instance shares, so board reads never touch the database.
// The database stays the truth: each raised score is written through after the database took it, and a
// board is rebuilt from the database when Redis lacks it (a fresh or restarted Redis) or when this instance
// lost its connection, which may have cost a write; and once a minute in any case, which mends what an
// instance that died between the database and Redis left out. Writes only ever raise a player's entry, so a
// rebuild racing another instance's update keeps the higher score.

#include "server/backend/BoardSource.h"
#include "server/backend/Clock.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct redisContext;

namespace quorzy::backend {

class RedisBoards final : public BoardSource {
public:
    // Connects and builds the boards that Redis lacks; `connections` is the pool's size.
    static Result<std::unique_ptr<RedisBoards>> open(std::string host, int port, int connections, Storage& storage,
                                                     Clock clock);
    ~RedisBoards() override;

    Result<std::vector<BoardEntry>> top(Board board, int limit) override;
    Result<Done> raised(Board board, const BoardEntry& entry) override;
    Result<Done> removed(std::int64_t accountId) override;

private:
    class Connection;
    using Lease = std::unique_ptr<Connection>;

    RedisBoards(std::string host, int port, int connections, Storage& storage, Clock clock);
    Result<Lease> acquire();
    void release(Lease connection);
    // Runs `work` on a leased connection; a failure drops the connection and calls for a rebuild.
    template <class T> Result<T> run(const std::function<Result<T>(Connection&)>& work);
    Result<Done> rebuild(Connection& connection, Board board);
    Result<Done> rebuildIfDue(Connection& connection);

    const std::string host_;
    const int port_;
    Storage& storage_;
    Clock clock_;
    std::mutex mutex_;
    std::condition_variable available_;
    int free_;
    std::vector<Lease> idle_;
    std::mutex rebuildMutex_;
    bool rebuildDue_ = true; // a write may have been lost: rebuild before trusting Redis again
    std::int64_t builtAtMs_ = 0;
};

} // namespace quorzy::backend
