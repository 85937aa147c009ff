#pragma once
// The server's settings: one table of keys read from the command line ("--key value") and from a config file
// ("key = value"), the command line winning.

#include "server/backend/FailureCounter.h"
#include "server/backend/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorzy::backend {

struct Config {
    std::string listenHost = "127.0.0.1";
    int listenPort = 47800; // 0 picks a free port
    std::filesystem::path dataDir;
    std::string latestVersion;
    int workerThreads = 4; // serve connections and the quick routes
    int hashThreads = 2;   // hash passwords; each hash holds argon2MemoryKiB
    int maxConnections = 512;
    // Base of the password reset link sent by mail; empty means "http://<listen address>".
    std::string publicUrl;

    // Argon2id cost. The defaults take about 50 ms per hash on a current desktop core.
    std::uint64_t argon2Passes = 2;
    std::size_t argon2MemoryKiB = 44 * 1024;

    std::int64_t sessionDays = 30;
    std::int64_t resetLinkMinutes = 60;

    // Empty: one SQLite file in dataDir. A postgresql:// URL: a database server that several instances share.
    std::string databaseUrl;
    int databaseConnections = 0; // 0: one per thread that may use the database
    // Empty host: the boards are read from the database. Otherwise a Redis server that holds both boards.
    std::string redisHost;
    int redisPort = 6379;

    // "normal" survives a crash of the server process; "full" also survives a power cut, at the cost of a
    // disk flush per write.
    std::string sqliteSync = "normal";

    // Empty smtpUrl writes mails as files into <dataDir>/mail instead of sending them.
    std::string smtpUrl;
    std::string smtpUser;
    std::string smtpPassword; // only accepted from the config file, never from the command line
    std::string mailFrom = "quorzy-backend@localhost";

    // A request must arrive whole within this time of its first byte (of the connection, for the first one),
    // and its reply must be taken within it too.
    int ioTimeoutSeconds = 5;
    int keepAliveSeconds = 2;
    int keepAliveRequests = 100;

    // Uploaded run records are re-simulated by the game binary, headless, one confined process per record.
    // Empty gameBinary: "quorzy" beside this server's own binary, as the installed layout has it.
    std::filesystem::path gameBinary;
    int verifyWorkers = 4;      // records re-simulated at once
    int verifyQueue = 64;       // records waiting beyond those; more get 503
    int verifyCpuSeconds = 5;   // CPU time one re-simulation may take (a 5-minute run needs about 0.1 s)
    int verifyWallSeconds = 15; // and wall-clock time, for a process that waits instead of computing

    FailureCounter::Policy accountBackoff{5, 1000, 60'000, 15 * 60'000};
    FailureCounter::Policy addressBackoff{20, 1000, 60'000, 15 * 60'000};
    FailureCounter::Policy registrationBackoff{5, 2000, 60'000, 15 * 60'000};
};

// What the command line asks for.
struct Invocation {
    enum class Command { Serve, GrantNft, Help };
    Command command = Command::Serve;
    std::string email; // grant-nft
    Config config;
};

// Parses argv (without the program name): "[serve|grant-nft EMAIL] [--config FILE] [--key value]...".
Result<Invocation> parseInvocation(const std::vector<std::string>& args);

// Checks what every command needs and what serving needs on top.
Result<Done> validateForServing(const Config& config);

std::string usageText();

} // namespace quorzy::backend
