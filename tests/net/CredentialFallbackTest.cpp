// The desktop credential store where no Secret Service answers: memory only, one log line, no secret
// in the log or on disk. Its own test binary, so libsecret has not met a bus before the variables go.
#include "engine/backend/secret/SecretCredentialStore.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Subreaper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

bool anyFileHolds(const std::filesystem::path& root, const std::string& needle) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != decltype(it)();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (content.find(needle) != std::string::npos) return true;
    }
    return false;
}

TEST(NetCredentialFallback, WithoutDBusKeepsValuesInMemoryWithOneLogLine) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("DISPLAY");
    engine::Log log;
    log.setEcho(false);
    engine::SecretCredentialStore store(log, "test-profile");
    const std::string secret = "fallback-secret-7f3a";
    store.set("Token", secret);
    store.set("password", "fallback-pw-9c1d");
    EXPECT_TRUE(store.inMemory());
    EXPECT_EQ(store.get("Token"), secret);
    EXPECT_EQ(store.get("password"), "fallback-pw-9c1d");
    store.remove("Token");
    EXPECT_EQ(store.get("Token"), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("in memory for this run only"), std::string::npos);
    EXPECT_EQ(log.lines()[0].find(secret), std::string::npos);
    for (const char* dir : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        if (const char* path = std::getenv(dir); path && *path) {
            EXPECT_FALSE(anyFileHolds(path, secret)) << dir;
        }
}

// With an X display but no bus, libsecret would autolaunch one; the store must not ask it at all.
TEST(NetCredentialFallback, WithADisplayButNoBusNoneIsLaunched) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the X display of scripts/test-env";
    ASSERT_TRUE(testing_support::becomeSubreaper());
    testing_support::TempDir runtime; // no bus socket in it
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    engine::Log log;
    log.setEcho(false);
    engine::SecretCredentialStore store(log, "test-profile");
    store.set("Token", "no-bus-token");
    EXPECT_EQ(store.get("Token"), "no-bus-token");
    EXPECT_TRUE(store.inMemory());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("in memory for this run only"), std::string::npos);
    const auto launched = testing_support::childrenOfThisProcess();
    testing_support::endChildren(launched);
    EXPECT_TRUE(launched.empty()) << "a bus daemon was launched";
}

} // namespace
