#include "server/backend/BackendServer.h"

#include "server/backend/FileMailSink.h"
#include "server/backend/Log.h"
#include "server/backend/RequestLog.h"
#include "server/backend/SmtpMailSink.h"
#include "server/backend/SqliteStorage.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <sys/stat.h>

namespace quorzy::backend {

namespace {

constexpr std::size_t kMaxBodyBytes = 64 * 1024;
constexpr std::int64_t kResetMailIntervalMs = 60'000;
constexpr const char* kDatabaseFile = "backend.sqlite3";

// The data directory holds password hashes and mail with reset links: nobody but its owner may read it.
Result<Done> ensureDataDir(const std::filesystem::path& dir) {
    std::error_code error;
    if (!std::filesystem::exists(dir, error)) {
        std::filesystem::create_directories(dir.parent_path().empty() ? "." : dir.parent_path(), error);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return Error{"cannot create data directory " + dir.string() + ": " + std::strerror(errno)};
    }
    if (!std::filesystem::is_directory(dir, error)) return Error{dir.string() + " is not a directory"};
    return Done{};
}

std::unique_ptr<MailSink> makeMailSink(const Config& config) {
    if (config.smtpUrl.empty()) return std::make_unique<FileMailSink>(config.dataDir / "mail", config.mailFrom);
    return std::make_unique<SmtpMailSink>(
        SmtpMailSink::Settings{config.smtpUrl, config.smtpUser, config.smtpPassword, config.mailFrom});
}

std::string mailDescription(const Config& config) {
    return config.smtpUrl.empty() ? "mail files in " + (config.dataDir / "mail").string() : "mail via SMTP";
}

} // namespace

Result<std::unique_ptr<Storage>> openStorage(const Config& config, int connections) {
    QUORZY_TRY(dir, ensureDataDir(config.dataDir));
    const auto sync = config.sqliteSync == "full" ? SqliteConnection::Sync::Full : SqliteConnection::Sync::Normal;
    QUORZY_TRY(storage, SqliteStorage::open(config.dataDir / kDatabaseFile, sync, connections));
    return std::unique_ptr<Storage>(std::move(*storage));
}

BackendServer::BackendServer(Config config, Clock clock) : config_(std::move(config)), clock_(std::move(clock)) {}

BackendServer::~BackendServer() { stop(); }

Result<std::unique_ptr<BackendServer>> BackendServer::create(Config config, Clock clock) {
    if (sodium_init() < 0) return Error{"libsodium could not start"};
    std::unique_ptr<BackendServer> server(new BackendServer(std::move(config), std::move(clock)));
    QUORZY_TRY(opened, server->open());
    return server;
}

Result<Done> BackendServer::open() {
    QUORZY_TRY(storage, openStorage(config_, config_.workerThreads));
    storage_ = std::move(*storage);
    hasher_ = std::make_unique<PasswordHasher>(PasswordHasher::Cost{config_.argon2Passes, config_.argon2MemoryKiB * 1024});
    if (hasher_->belowProductionFloor()) logLine("warning: Argon2id cost below 2 passes and 19 MiB; fit for tests only");
    backoff_ = std::make_unique<LoginBackoff>(config_.accountBackoff, config_.addressBackoff, clock_);
    mail_ = std::make_unique<MailQueue>(makeMailSink(config_));

    QUORZY_TRY(port, bindSocket());
    port_ = *port;
    const std::string publicUrl =
        config_.publicUrl.empty() ? "http://" + config_.listenHost + ":" + std::to_string(port_) : config_.publicUrl;
    accounts_ = std::make_unique<Accounts>(*storage_, *hasher_, *backoff_, *mail_, clock_,
                                           Accounts::Settings{config_.sessionDays * 24 * 3'600'000,
                                                              config_.resetLinkMinutes * 60'000, kResetMailIntervalMs,
                                                              publicUrl});
    std::vector<Route> routes;
    for (auto group : {accountRoutes(*accounts_), passwordResetRoutes(*accounts_),
                       gameRoutes(*accounts_, *storage_, clock_), serviceRoutes(*storage_, config_.latestVersion)})
        for (Route& route : group) routes.push_back(std::move(route));
    router_ = std::make_unique<Router>(std::move(routes));
    installHandlers();
    return Done{};
}

Result<int> BackendServer::bindSocket() {
    const int threads = config_.workerThreads;
    http_.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http_.set_payload_max_length(kMaxBodyBytes);
    http_.set_read_timeout(config_.ioTimeoutSeconds);
    http_.set_write_timeout(config_.ioTimeoutSeconds);
    http_.set_keep_alive_timeout(config_.keepAliveSeconds);
    http_.set_keep_alive_max_count(static_cast<std::size_t>(config_.keepAliveRequests));
    http_.set_tcp_nodelay(true);
    if (config_.listenPort == 0) {
        const int port = http_.bind_to_any_port(config_.listenHost);
        if (port <= 0) return Error{"cannot listen on " + config_.listenHost};
        return port;
    }
    if (!http_.bind_to_port(config_.listenHost, config_.listenPort))
        return Error{"cannot listen on " + config_.listenHost + ":" + std::to_string(config_.listenPort) +
                     " (in use, or not an address of this machine)"};
    return config_.listenPort;
}

void BackendServer::installHandlers() {
    const auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
        router_->handle(request, response);
    };
    // Routing is ours (see Router), so every method reaches the same dispatcher.
    http_.Get(".*", dispatch);
    http_.Post(".*", dispatch);
    http_.Put(".*", dispatch);
    http_.Patch(".*", dispatch);
    http_.Delete(".*", dispatch);
    http_.Options(".*", dispatch);
    http_.set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request& request, httplib::Response& response) {
            router_->fillFailureBody(request, response);
            return httplib::Server::HandlerResponse::Handled;
        }));
    http_.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        logLine(requestLogLine(request, response));
    });
}

Result<Done> BackendServer::serve() {
    logLine("quorzy-backend listening on " + config_.listenHost + ":" + std::to_string(port_) + " with " +
            std::to_string(config_.workerThreads) + " worker threads; data in " + config_.dataDir.string() +
            "; Argon2id " + std::to_string(config_.argon2Passes) + " passes, " +
            std::to_string(config_.argon2MemoryKiB) + " KiB; " + mailDescription(config_) +
            "; latest version " + config_.latestVersion);
    const bool served = http_.listen_after_bind();
    mail_->flush();
    if (!served && !stopRequested_) return Error{"the listening socket failed"};
    logLine("quorzy-backend stopped");
    return Done{};
}

void BackendServer::stop() {
    stopRequested_ = true;
    http_.stop();
}

bool BackendServer::running() const { return http_.is_running(); }

int BackendServer::port() const { return port_; }

void BackendServer::flushMail() { mail_->flush(); }

} // namespace quorzy::backend
