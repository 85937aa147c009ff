// The desktop credential store in the real keyring of the test session (scripts/test-env).
#include "engine/backend/secret/SecretCredentialStore.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(NetCredentialStore, RoundTripsThroughTheSecretService) {
    engine::Log log;
    log.setEcho(false);
    {
        engine::SecretCredentialStore store(log, "test-profile");
        // Token is written again two lines below, so the reopened store must return
        // keyring-token-2, which shows that a second set replaces the first value.
        store.set("Token", "keyring-token-1");
        store.set("password", "keyring-pw-1");
        store.set("Token", "keyring-token-2");
        ASSERT_FALSE(store.inMemory()) << (log.lines().empty() ? "" : log.lines().front());
    }
    // The store that wrote the values is already destroyed, so what this one returns can only have
    // been kept outside the object.
    engine::SecretCredentialStore reopened(log, "test-profile");
    EXPECT_EQ(reopened.get("Token"), "keyring-token-2");
    EXPECT_EQ(reopened.get("password"), "keyring-pw-1");
    EXPECT_EQ(engine::SecretCredentialStore(log, "other-profile").get("Token"), "");
    reopened.remove("Token");
    // Removing a key that is already gone has to be harmless and must add no log line.
    reopened.remove("Token");
    EXPECT_EQ(reopened.get("Token"), "");
    EXPECT_EQ(reopened.get("missing"), "");
    reopened.remove("password");
    EXPECT_FALSE(reopened.inMemory());
    // All three stores share this log, so a complaint from one of them would show here.
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
