#include "server/backend/Config.h"

#include "server/backend/VersionText.h"

#include <charconv>
#include <fstream>
#include <functional>

namespace quorzy::backend {

namespace {

enum class Source { CommandLine, File };

struct ConfigKey {
    std::string_view key;
    std::string_view help;
    bool fileOnly;
    std::function<Result<Done>(Config&, std::string_view)> apply;
    // Values that carry a secret are only read from the config file, out of process lists.
    bool (*holdsSecret)(std::string_view value) = nullptr;
};

template <class Int> Result<Int> parseNumber(std::string_view text, Int min, Int max) {
    Int value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < min || value > max)
        return Error{"expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", got \"" +
                     std::string(text) + "\""};
    return value;
}

template <class Int>
ConfigKey numberKey(std::string_view key, std::string_view help, Int Config::*field, Int min, Int max) {
    return {key, help, false, [field, min, max](Config& config, std::string_view text) -> Result<Done> {
                auto value = parseNumber<Int>(text, min, max);
                if (!value) return value.error();
                config.*field = *value;
                return Done{};
            }};
}

ConfigKey textKey(std::string_view key, std::string_view help, std::string Config::*field, bool fileOnly = false) {
    return {key, help, fileOnly, [field](Config& config, std::string_view text) -> Result<Done> {
                config.*field = std::string(text);
                return Done{};
            }};
}

Result<Done> applyListen(Config& config, std::string_view text) {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return Error{"expected HOST:PORT, got \"" + std::string(text) + "\""};
    auto port = parseNumber<int>(text.substr(colon + 1), 0, 65535);
    if (!port) return port.error();
    config.listenHost = std::string(text.substr(0, colon));
    config.listenPort = *port;
    return Done{};
}

// A password in a database URL: "scheme://user:password@host/..." or a "password=" parameter.
bool urlHoldsPassword(std::string_view url) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return false;
    const std::string_view rest = url.substr(schemeEnd + 3);
    const std::string_view authority = rest.substr(0, rest.find('/'));
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos) return true;
    return url.find("password=") != std::string_view::npos;
}

Result<Done> applyDatabase(Config& config, std::string_view text) {
    if (!text.empty() && !text.starts_with("postgresql://") && !text.starts_with("postgres://"))
        return Error{"expected a postgresql:// URL, or nothing for the SQLite file in the data dir"};
    config.databaseUrl = std::string(text);
    return Done{};
}

Result<Done> applyRedis(Config& config, std::string_view text) {
    if (text.empty()) {
        config.redisHost.clear();
        return Done{};
    }
    constexpr std::string_view kScheme = "redis://";
    std::string_view rest = text.starts_with(kScheme) ? text.substr(kScheme.size()) : std::string_view{};
    if (rest.ends_with('/')) rest.remove_suffix(1);
    const auto colon = rest.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || rest.find_first_of("@/") != std::string_view::npos)
        return Error{"expected redis://HOST:PORT, got \"" + std::string(text) + "\""};
    auto port = parseNumber<int>(rest.substr(colon + 1), 1, 65535);
    if (!port) return port.error();
    config.redisHost = std::string(rest.substr(0, colon));
    config.redisPort = *port;
    return Done{};
}

const std::vector<ConfigKey>& keyTable() {
    static const std::vector<ConfigKey> table = {
        {"listen", "HOST:PORT to serve on (default 127.0.0.1:47800; port 0 picks a free one)", false, applyListen},
        {"data-dir", "folder of the database and the mail files (created owner-only)", false,
         [](Config& config, std::string_view text) -> Result<Done> {
             config.dataDir = std::filesystem::path(std::string(text));
             return Done{};
         }},
        {"latest-version", "version the game is told is the latest, such as 1.8.5", false,
         [](Config& config, std::string_view text) -> Result<Done> {
             if (!isVersionText(text))
                 return Error{"expected dotted whole numbers such as 1.8.5, got \"" + std::string(text) + "\""};
             config.latestVersion = std::string(text);
             return Done{};
         }},
        numberKey<int>("threads", "threads serving connections and quick requests (default 4)", &Config::workerThreads,
                       1, 256),
        numberKey<int>("hash-threads", "threads hashing passwords (default 2)", &Config::hashThreads, 1, 64),
        numberKey<int>("max-connections", "open connections at most; more are closed at once (default 512)",
                       &Config::maxConnections, 1, 100'000),
        textKey("public-url", "base URL of this server in reset links (default http://<listen>)", &Config::publicUrl),
        numberKey<std::uint64_t>("argon2-passes", "Argon2id passes (default 2)", &Config::argon2Passes, 1, 16),
        numberKey<std::size_t>("argon2-memory-kib", "Argon2id memory in KiB (default 45056 = 44 MiB)",
                               &Config::argon2MemoryKiB, 8, 4 * 1024 * 1024),
        numberKey<std::int64_t>("session-days", "days a login stays valid (default 30)", &Config::sessionDays, 1, 3650),
        numberKey<std::int64_t>("reset-link-minutes", "minutes a password reset link stays valid (default 60)",
                                &Config::resetLinkMinutes, 1, 7 * 24 * 60),
        {"sqlite-sync", "normal (default) or full", false,
         [](Config& config, std::string_view text) -> Result<Done> {
             if (text != "normal" && text != "full")
                 return Error{"expected normal or full, got \"" + std::string(text) + "\""};
             config.sqliteSync = std::string(text);
             return Done{};
         }},
        {"db",
         "postgresql://[user@]host[:port]/database shared by several instances (default: SQLite in the data dir); "
         "a password only in the config file or ~/.pgpass",
         false, applyDatabase, urlHoldsPassword},
        {"redis", "redis://HOST:PORT: keep both boards there, shared by every instance (default: none)", false,
         applyRedis},
        numberKey<int>("db-connections", "connections to PostgreSQL per instance (default: threads + hash-threads + 1)",
                       &Config::databaseConnections, 0, 1000),
        {"signups-free", "sign-ups from one address in 15 minutes before each further one waits (default 5)", false,
         [](Config& config, std::string_view text) -> Result<Done> {
             QUORZY_TRY(free, parseNumber<int>(text, 0, 100'000'000));
             config.registrationBackoff.freeFailures = *free;
             return Done{};
         }},
        textKey("smtp-url", "smtp:// or smtps:// URL of the mail server (default: mail files in the data dir)",
                &Config::smtpUrl),
        textKey("smtp-user", "SMTP user name", &Config::smtpUser),
        textKey("smtp-password", "SMTP password (config file only)", &Config::smtpPassword, true),
        textKey("mail-from", "sender address of reset mails", &Config::mailFrom),
        numberKey<int>("io-timeout-seconds", "time for a whole request to arrive, and for its reply (default 5)",
                       &Config::ioTimeoutSeconds, 1, 300),
        numberKey<int>("keep-alive-seconds", "idle time before a kept-alive connection is closed (default 2)",
                       &Config::keepAliveSeconds, 0, 300),
        {"game-binary", "the game binary that re-simulates uploaded run records (default: quorzy beside this binary)",
         false,
         [](Config& config, std::string_view text) -> Result<Done> {
             config.gameBinary = std::filesystem::path(std::string(text));
             return Done{};
         }},
        numberKey<int>("verify-workers", "run records re-simulated at once (default 4)", &Config::verifyWorkers, 1,
                       256),
        numberKey<int>("verify-queue", "run records waiting for a worker; more get 503 (default 64)",
                       &Config::verifyQueue, 1, 100'000),
        numberKey<int>("verify-cpu-seconds", "CPU time one re-simulation may take (default 5)",
                       &Config::verifyCpuSeconds, 1, 3600),
        numberKey<int>("verify-wall-seconds", "wall-clock time one re-simulation may take (default 15)",
                       &Config::verifyWallSeconds, 1, 3600),
        numberKey<int>("keep-alive-requests", "requests per kept-alive connection (default 100)",
                       &Config::keepAliveRequests, 1, 1'000'000),
    };
    return table;
}

Result<Done> applyKey(Config& config, std::string_view key, std::string_view value, Source source) {
    for (const ConfigKey& entry : keyTable()) {
        if (entry.key != key) continue;
        if (source == Source::CommandLine && (entry.fileOnly || (entry.holdsSecret && entry.holdsSecret(value))))
            return Error{"\"" + std::string(key) +
                         "\" is only read from a config file, to keep it out of process lists"};
        auto applied = entry.apply(config, value);
        if (!applied) return Error{std::string(key) + ": " + applied.error().message};
        return Done{};
    }
    return Error{"unknown key \"" + std::string(key) + "\""};
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

Result<Done> applyFile(Config& config, const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return Error{"cannot read config file " + path.string()};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        const auto equals = text.find('=');
        const std::string where = path.string() + ":" + std::to_string(number) + ": ";
        if (equals == std::string_view::npos) return Error{where + "expected key = value"};
        auto applied =
            applyKey(config, trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1)), Source::File);
        if (!applied) return Error{where + applied.error().message};
    }
    return Done{};
}

} // namespace

Result<Invocation> parseInvocation(const std::vector<std::string>& args) {
    Invocation invocation;
    std::size_t next = 0;
    if (next < args.size() && args[next] == "serve") {
        ++next;
    } else if (next < args.size() && args[next] == "grant-nft") {
        if (next + 1 >= args.size() || args[next + 1].starts_with("--"))
            return Error{"grant-nft needs an e-mail address"};
        invocation.command = Invocation::Command::GrantNft;
        invocation.email = args[next + 1];
        next += 2;
    }

    // Options as (key, value) pairs; the config file is read first so the command line can override it.
    std::vector<std::pair<std::string, std::string>> options;
    for (; next < args.size(); ++next) {
        const std::string& arg = args[next];
        if (arg == "--help" || arg == "-h") {
            invocation.command = Invocation::Command::Help;
            return invocation;
        }
        if (!arg.starts_with("--")) return Error{"unexpected argument \"" + arg + "\""};
        const auto equals = arg.find('=');
        if (equals != std::string::npos) {
            options.emplace_back(arg.substr(2, equals - 2), arg.substr(equals + 1));
        } else {
            if (next + 1 >= args.size()) return Error{arg + " needs a value"};
            options.emplace_back(arg.substr(2), args[++next]);
        }
    }
    for (const auto& [key, value] : options) {
        if (key != "config") continue;
        auto applied = applyFile(invocation.config, value);
        if (!applied) return applied.error();
    }
    for (const auto& [key, value] : options) {
        if (key == "config") continue;
        auto applied = applyKey(invocation.config, key, value, Source::CommandLine);
        if (!applied) return applied.error();
    }
    if (invocation.config.dataDir.empty()) return Error{"--data-dir is required"};
    return invocation;
}

Result<Done> validateForServing(const Config& config) {
    if (config.latestVersion.empty()) return Error{"--latest-version is required"};
    return Done{};
}

std::string usageText() {
    std::string text = "usage: quorzy-backend [serve] --data-dir DIR --latest-version X.Y.Z [options]\n"
                       "       quorzy-backend grant-nft EMAIL --data-dir DIR\n"
                       "options (also as \"key = value\" lines of a file given with --config FILE):\n";
    for (const ConfigKey& entry : keyTable()) {
        text += "  --";
        text += entry.key;
        text += "  ";
        text += entry.help;
        text += '\n';
    }
    return text;
}

} // namespace quorzy::backend
