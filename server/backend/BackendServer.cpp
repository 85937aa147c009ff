/*
 * Builds the server's parts from a Config, connects them by reference and runs them until stopped.
 * Construction goes through create(), which calls open() once; a server whose open() failed is
 * destroyed and never handed out. Requests enter through the HTTP callbacks, which pass them to
 * the router and on to the route groups built over accounts, boards, storage and the verifier. On
 * the way out, work drains in the order it is produced: requests, then background jobs, then mail.
 */
#include "server/backend/BackendServer.h"

#include "server/backend/FileMailSink.h"
#include "server/backend/Log.h"
#include "server/backend/PgStorage.h"
#include "server/backend/RedisBoards.h"
#include "server/backend/RequestLog.h"
#include "server/backend/RunRecordSummary.h"
#include "server/backend/SmtpMailSink.h"
#include "server/backend/SqliteStorage.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <sys/stat.h>

namespace quorzy::backend {

namespace {

// Given both to the HTTP limits and to the router, so the two agree; run records have a separate
// limit, kMaxRunRecordBytes.
constexpr std::size_t kMaxBodyBytes = 64 * 1024;
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
constexpr std::size_t kBackgroundQueue = 1024;
constexpr std::int64_t kResetMailIntervalMs = 60'000;
constexpr const char* kDatabaseFile = "backend.sqlite3";
// On a database that other instances share, their score updates show on this instance's boards this soon.
constexpr std::int64_t kSharedBoardMaxAgeMs = 1000;

// The data directory holds password hashes and mail with reset links: nobody but its owner may read it.
Result<Done> ensureDataDir(const std::filesystem::path& dir) {
    std::error_code error;
    if (!std::filesystem::exists(dir, error)) {
        // A relative name such as "data" has an empty parent path, so "." stands in for it. The
        // error code isn't tested here: if the parents could not be made, the mkdir below fails
        // and reports it.
        std::filesystem::create_directories(dir.parent_path().empty() ? "." : dir.parent_path(), error);
        // Passing the mode to mkdir makes the directory private from its first moment, with no gap
        // before a later chmod. EEXIST is accepted because another process may have created it
        // since the check above; the test below still refuses a plain file of that name.
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return Error{"cannot create data directory " + dir.string() + ": " + std::strerror(errno)};
    }
    if (!std::filesystem::is_directory(dir, error)) return Error{dir.string() + " is not a directory"};
    return Done{};
}

// An empty SMTP URL selects mail written as files under the data directory. mailDescription()
// repeats this test for the start-up log line, so change both together.
std::unique_ptr<MailSink> makeMailSink(const Config& config) {
    if (config.smtpUrl.empty()) return std::make_unique<FileMailSink>(config.dataDir / "mail", config.mailFrom);
    return std::make_unique<SmtpMailSink>(
        SmtpMailSink::Settings{config.smtpUrl, config.smtpUser, config.smtpPassword, config.mailFrom});
}

std::string mailDescription(const Config& config) {
    return config.smtpUrl.empty() ? "mail files in " + (config.dataDir / "mail").string() : "mail via SMTP";
}

// The values are matched to the fields of Limits by position. Several are plain numbers, so a
// swapped pair could compile unnoticed; keep the order in step with the struct.
HttpServer::Limits httpLimits(const Config& config) {
    return {kMaxHeaderBytes,
            kMaxBodyBytes,
            kMaxRunRecordBytes,
            std::chrono::seconds(config.ioTimeoutSeconds),
            std::chrono::seconds(config.keepAliveSeconds),
            config.keepAliveRequests,
            config.maxConnections,
            config.workerThreads,
            config.hashThreads};
}

// "quorzy" beside this server's own binary, as installed (PREFIX/bin holds both).
std::filesystem::path gameBinary(const Config& config) {
    if (!config.gameBinary.empty()) return config.gameBinary;
    std::error_code error;
    // On Linux this link points to the running executable, so a server in /usr/local/bin finds
    // /usr/local/bin/quorzy whatever the working directory is. If the link can't be read, the bare
    // relative name "quorzy" is used.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path("quorzy") : self.parent_path() / "quorzy");
}

RecordVerifier::Settings verifierSettings(const Config& config) {
    return {gameBinary(config),
            config.dataDir / "verifying",
            config.verifyWorkers,
            static_cast<std::size_t>(config.verifyQueue),
            {.cpuSeconds = config.verifyCpuSeconds, .wallTime = std::chrono::seconds(config.verifyWallSeconds)}};
}

} // namespace

Result<std::unique_ptr<Storage>> openStorage(const Config& config, int connections) {
    // Needed with either database, because mail files and the verifier's working directory also
    // live under the data directory.
    QUORZY_TRY(dir, ensureDataDir(config.dataDir));
    if (!config.databaseUrl.empty()) {
        // A configured connection count above zero replaces the caller's number, for this database
        // only; SQLite below takes the caller's number as it is.
        QUORZY_TRY(storage, PgStorage::open(config.databaseUrl,
                                            config.databaseConnections > 0 ? config.databaseConnections : connections));
        return std::unique_ptr<Storage>(std::move(*storage));
    }
    // Only the exact text "full" selects Full; any other value means Normal.
    const auto sync = config.sqliteSync == "full" ? SqliteConnection::Sync::Full : SqliteConnection::Sync::Normal;
    QUORZY_TRY(storage, SqliteStorage::open(config.dataDir / kDatabaseFile, sync, connections));
    return std::unique_ptr<Storage>(std::move(*storage));
}

BackendServer::BackendServer(Config config, Clock clock) : config_(std::move(config)), clock_(std::move(clock)) {}

BackendServer::~BackendServer() {
    // http_ is still null when open() failed before or while binding the socket, and stop() would
    // dereference it.
    if (http_) stop();
}

Result<std::unique_ptr<BackendServer>> BackendServer::create(Config config, Clock clock) {
    // Returns 0 on the first call and 1 when the library is already initialised, so only a
    // negative value is a failure and a second server in one process can start. It has to precede
    // other use of libsodium.
    if (sodium_init() < 0) return Error{"libsodium could not start"};
    // The constructor is private, so std::make_unique can't reach it. The heap object also keeps
    // its address when the pointer is returned, which the callbacks capturing `this` in open()
    // depend on.
    std::unique_ptr<BackendServer> server(new BackendServer(std::move(config), std::move(clock)));
    QUORZY_TRY(opened, server->open());
    return server;
}

// Each part is built after those it is given by reference, so the order of these steps matters. A
// failed step returns at once and leaves the later members null.
Result<Done> BackendServer::open() {
    // One database connection per thread that may use it: connection threads, hash threads, the background.
    QUORZY_TRY(storage, openStorage(config_, config_.workerThreads + config_.hashThreads + 1));
    storage_ = std::move(*storage);
    // The configuration counts memory in KiB and the hasher takes bytes: 19456 KiB becomes
    // 19922944 bytes, which is 19 MiB.
    hasher_ =
        std::make_unique<PasswordHasher>(PasswordHasher::Cost{config_.argon2Passes, config_.argon2MemoryKiB * 1024});
    if (hasher_->belowProductionFloor())
        logLine("warning: Argon2id cost below 2 passes and 19 MiB; fit for tests only");
    backoff_ = std::make_unique<LoginBackoff>(*storage_, config_.accountBackoff, config_.addressBackoff, clock_);
    mail_ = std::make_unique<MailQueue>(makeMailSink(config_));
    background_ = std::make_unique<WorkerPool>(1, kBackgroundQueue);

    // router_ is still null here. The callbacks look it up through `this` when they are called,
    // which works as long as no request is handled before open() has finished and serve() runs.
    QUORZY_TRY(http, HttpServer::listen(
                         config_.listenHost, config_.listenPort, httpLimits(config_),
                         {[this](const HttpRequest& request) { return router_->isSlow(request); },
                          [this](const HttpRequest& request) { return router_->handle(request); },
                          [this](std::string_view path) { return router_->bodyLimit(path); },
                          [this](int status, std::string_view path) { return router_->refusal(status, path); }}));
    http_ = std::move(*http);
    // Reset links need a base URL, and without a configured one it contains the port. That is
    // known only after binding: if port 0 was asked for and 40123 was given, the URL must end in
    // 40123. This is why the socket is opened before Accounts is built.
    const std::string publicUrl = config_.publicUrl.empty()
                                      ? "http://" + config_.listenHost + ":" + std::to_string(http_->port())
                                      : config_.publicUrl;
    // Days and minutes become milliseconds here: 2 days are 172800000 and 30 minutes are 1800000.
    accounts_ = std::make_unique<Accounts>(*storage_, *hasher_, *backoff_, *mail_, *background_, clock_,
                                           Accounts::Settings{config_.sessionDays * 24 * 3'600'000,
                                                              config_.resetLinkMinutes * 60'000, kResetMailIntervalMs,
                                                              publicUrl, config_.registrationBackoff});
    if (config_.redisHost.empty()) {
        boardSource_ = std::make_unique<StorageBoards>(*storage_);
    } else {
        QUORZY_TRY(redis, RedisBoards::open(config_.redisHost, config_.redisPort, config_.workerThreads + 1, *storage_,
                                            clock_));
        boardSource_ = std::move(*redis);
    }
    // Without a database URL the age limit is 0, so replies last until a change made through this
    // server drops them.
    boards_ =
        std::make_unique<BoardReplies>(*boardSource_, clock_, config_.databaseUrl.empty() ? 0 : kSharedBoardMaxAgeMs);
    // A verifier that can't start doesn't stop the server. The reason is logged, verifier_ stays
    // null, and the run record routes are given that null pointer.
    if (auto verifier = RecordVerifier::start(verifierSettings(config_), *storage_); verifier)
        verifier_ = std::move(*verifier);
    else
        logLine("run records will not be verified: " + verifier.error().message);
    std::vector<Route> routes;
    // Elements of an initializer list are const, so `group` is a copy, and the routes are moved
    // out of that copy.
    for (auto group :
         {accountRoutes(*accounts_, *boards_), passwordResetRoutes(*accounts_),
          gameRoutes(*accounts_, *storage_, *boards_, clock_), runRecordRoutes(*accounts_, *storage_, verifier_.get()),
          serviceRoutes(*storage_, config_.latestVersion)})
        for (Route& route : group) routes.push_back(std::move(route));
    router_ = std::make_unique<Router>(std::move(routes), kMaxBodyBytes);
    return Done{};
}

Result<Done> BackendServer::serve() {
    logLine("quorzy-backend listening on " + config_.listenHost + ":" + std::to_string(http_->port()) + " with " +
            std::to_string(config_.workerThreads) + " connection threads and " + std::to_string(config_.hashThreads) +
            " hash threads; data in " + config_.dataDir.string() + "; Argon2id " +
            std::to_string(config_.argon2Passes) + " passes, " + std::to_string(config_.argon2MemoryKiB) + " KiB; " +
            mailDescription(config_) + "; latest version " + config_.latestVersion + "; " +
            (verifier_ ? "run records of build " + verifier_->build() + " verified by " +
                             std::to_string(config_.verifyWorkers) + " workers"
                       : std::string("run records not verified")));
    http_->run();
    // A background job may still hand over a reset mail, so the pool has to be idle before the
    // mail queue is flushed; in the other order that mail could miss the flush. flushMail() keeps
    // the same order.
    background_->waitIdle();
    mail_->flush();
    logLine("quorzy-backend stopped");
    return Done{};
}

void BackendServer::stop() { http_->stop(); }

bool BackendServer::running() const { return http_->running(); }

int BackendServer::port() const { return http_->port(); }

void BackendServer::flushVerification() {
    // Without a verifier there is nothing to wait for, so the call returns at once.
    if (verifier_) verifier_->waitIdle();
}

void BackendServer::flushMail() {
    background_->waitIdle();
    mail_->flush();
}

} // namespace quorzy::backend
