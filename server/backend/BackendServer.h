#pragma once
// The whole server: storage, accounts, mail and the HTTP front, wired from a Config.

#include "server/backend/Accounts.h"
#include "server/backend/BoardReplies.h"
#include "server/backend/BoardSource.h"
#include "server/backend/Clock.h"
#include "server/backend/Config.h"
#include "server/backend/HttpServer.h"
#include "server/backend/LoginBackoff.h"
#include "server/backend/MailQueue.h"
#include "server/backend/PasswordHasher.h"
#include "server/backend/RecordVerifier.h"
#include "server/backend/Router.h"
#include "server/backend/Storage.h"
#include "server/backend/WorkerPool.h"

#include <memory>

namespace quorzy::backend {

class BackendServer {
public:
    // Creates the data directory (owner-only), opens and migrates the database and binds the listening socket.
    static Result<std::unique_ptr<BackendServer>> create(Config config, Clock clock = systemClock());
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // The listening port: the chosen one when the config asks for port 0.
    int port() const;
    // Serves until stop(); returns after the requests in flight have been answered, within two seconds.
    Result<Done> serve();
    // Safe to call from any thread.
    void stop();
    bool running() const;

    // Waits until every mail handed over so far has reached the mail sink.
    void flushMail();
    // Waits until every run record accepted so far has been re-simulated.
    void flushVerification();

private:
    BackendServer(Config config, Clock clock);
    Result<Done> open();

    Config config_;
    Clock clock_;
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<PasswordHasher> hasher_;
    std::unique_ptr<LoginBackoff> backoff_;
    std::unique_ptr<MailQueue> mail_;
    std::unique_ptr<Accounts> accounts_;
    std::unique_ptr<BoardSource> boardSource_;
    std::unique_ptr<BoardReplies> boards_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<RecordVerifier> verifier_; // null when the game binary cannot verify records
    // Declared late so they go first: their threads use everything above.
    std::unique_ptr<WorkerPool> background_; // issues reset links after the reply
    std::unique_ptr<HttpServer> http_;
};

// Opens the database of a data directory for an operator command.
Result<std::unique_ptr<Storage>> openStorage(const Config& config, int connections);

} // namespace quorzy::backend
