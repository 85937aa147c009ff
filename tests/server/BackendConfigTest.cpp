// Command line and config file: the same keys, the command line winning, and clear errors.

#include "server/backend/Config.h"
#include "tests/server/BackendTestServer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorzy::backend::test {
namespace {

// Keys given in only one place must come through from there, and a key given in both shows which
// place wins.
TEST(BackendConfig, CommandLineAndFileShareKeys) {
    TempDir dir;
    const auto file = dir.path() / "backend.conf";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // when it is parsed.
    std::ofstream(file) << "# comment\nlisten = 0.0.0.0:9000\nthreads = 8\nsmtp-password = hunter22\n"
                           "latest-version = 1.0.0\ndb = postgresql://quorzy:pw@db.example:5433/quorzy\n"
                           "redis = redis://10.0.0.7:6380\n";
    // Uses both spellings of an option, the value as the next argument and the value behind an
    // equals sign.
    auto parsed = parseInvocation({"--data-dir", "/srv/q", "--config", file.string(), "--latest-version=2.1.0"});
    ASSERT_TRUE(parsed) << parsed.error().message;
    const Config& config = parsed->config;
    EXPECT_EQ(config.listenHost, "0.0.0.0");
    // One `listen` value is split into host and port, as is the redis URL below. The database URL
    // is kept whole.
    EXPECT_EQ(config.listenPort, 9000);
    EXPECT_EQ(config.workerThreads, 8);
    EXPECT_EQ(config.smtpPassword, "hunter22");
    EXPECT_EQ(config.latestVersion, "2.1.0") << "the command line wins over the file";
    EXPECT_EQ(config.dataDir, "/srv/q");
    // Neither the file nor the command line sets the hashing cost, so these are the defaults: two
    // passes and at least 19 * 1024 KiB, which is 19 MiB.
    EXPECT_EQ(config.argon2Passes, 2u);
    EXPECT_GE(config.argon2MemoryKiB, 19u * 1024);
    EXPECT_EQ(config.databaseUrl, "postgresql://quorzy:pw@db.example:5433/quorzy") << "a password is fine in the file";
    EXPECT_EQ(config.redisHost, "10.0.0.7");
    EXPECT_EQ(config.redisPort, 6380);
}

TEST(BackendConfig, GrantCommandTakesAnEmail) {
    // The command comes first, its e-mail next without a key, and options may follow. No latest
    // version is given, and the line still parses.
    auto parsed = parseInvocation({"grant-nft", "ann@example.com", "--data-dir", "/srv/q"});
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(parsed->command, Invocation::Command::GrantNft);
    EXPECT_EQ(parsed->email, "ann@example.com");
}

// Each line must fail with a message that names the key or the form expected. Ports are refused at
// both ends: 70000 is above 65535, and 0 is no port to connect to. The SMTP password and a
// database URL with a password are refused here, though the config file may hold both.
TEST(BackendConfig, RefusesWhatItCannotUse) {
    const struct {
        std::vector<std::string> args;
        std::string inError;
    } cases[] = {
        {{"--latest-version", "1.8.5"}, "--data-dir is required"},
        {{"--data-dir", "d", "--colour", "blue"}, "unknown key \"colour\""},
        {{"--data-dir", "d", "--threads", "0"}, "threads"},
        {{"--data-dir", "d", "--threads", "4x"}, "threads"},
        {{"--data-dir", "d", "--listen", "127.0.0.1"}, "HOST:PORT"},
        {{"--data-dir", "d", "--listen", "127.0.0.1:70000"}, "listen"},
        {{"--data-dir", "d", "--latest-version", "1.8b"}, "latest-version"},
        {{"--data-dir", "d", "--latest-version", "1..8"}, "latest-version"},
        {{"--data-dir", "d", "--sqlite-sync", "off"}, "sqlite-sync"},
        {{"--data-dir", "d", "--smtp-password", "x"}, "only read from a config file"},
        {{"--data-dir", "d", "--db", "postgresql://quorzy:pw@db/quorzy"}, "only read from a config file"},
        {{"--data-dir", "d", "--db", "host=db password=pw"}, "postgresql://"},
        {{"--data-dir", "d", "--db", "mysql://db/quorzy"}, "postgresql://"},
        {{"--data-dir", "d", "--redis", "127.0.0.1:6379"}, "redis://HOST:PORT"},
        {{"--data-dir", "d", "--redis", "redis://127.0.0.1"}, "redis://HOST:PORT"},
        {{"--data-dir", "d", "--redis", "redis://127.0.0.1:0"}, "redis"},
        {{"--data-dir", "d", "--config", "/nonexistent/backend.conf"}, "cannot read config file"},
        {{"--data-dir"}, "needs a value"},
        {{"grant-nft"}, "needs an e-mail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inError);
        auto parsed = parseInvocation(c.args);
        // The message exists only on a failure, so a line accepted by mistake ends the test before
        // `error()` is read.
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.error().message.find(c.inError), std::string::npos) << parsed.error().message;
    }
    // Parsing accepts what `validateForServing` then refuses. The check is separate because the
    // grant command shares the parser and does without a version.
    auto noVersion = parseInvocation({"--data-dir", "d"});
    ASSERT_TRUE(noVersion);
    EXPECT_FALSE(validateForServing(noVersion->config)) << "serving needs the latest version";
}

} // namespace
} // namespace quorzy::backend::test
