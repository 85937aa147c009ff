// The main menu against the real quorzy-backend: one player's road from registration to Play & Earn on two
// devices (two data folders, each with its own keyring entries), then a backend that announces a newer
// version. Everything goes through the menu's buttons and fields, as a player would.
#include "engine/backend/secret/SecretCredentialStore.h"
#include "tests/e2e/BackendProcess.h"
#include "tests/menu/MenuFixture.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using e2e_test::Backend;
using menu_test::MenuFixture;

// The first test's visits all use this one account, so the backend sees the phone and the tablet
// as two sessions of the same player.
constexpr const char* kEmail = "mia@example.com";
constexpr const char* kPassword = "menu-pass-9034";

// A menu on one device: its data folder and its keyring entries.
std::unique_ptr<MenuFixture> device(const Backend& backend, const std::filesystem::path& dir) {
    // The one directory serves as the data folder and also as the name handed to the credential
    // store. A later menu on the same directory therefore finds the saved login of an earlier one,
    // while a new directory starts logged out.
    return std::make_unique<MenuFixture>(backend.url(), dir, [dir](engine::Engine& e) {
        e.setCredentials(std::make_unique<engine::SecretCredentialStore>(e.log(), dir.string()));
    });
}

// Expects the login form to be open and filled in already. A failed ASSERT_TRUE leaves just this
// helper, so the calling test carries on with its own checks.
void pressLogIn(MenuFixture& m) {
    m.click("LoginButton");
    ASSERT_TRUE(m.settle());
    m.wait(2.1); // the loading check
}

// Works from a menu where nobody is logged in, since LogInButton then leads to the form; once
// logged in, the same button leads to the profile.
void logIn(MenuFixture& m) {
    m.click("LogInButton");
    m.type("EmailInput", kEmail);
    m.type("PasswordInput", kPassword);
    pressLogIn(m);
}

bool waitForBackend(Backend& backend) {
    net_test::NetEngine probe;
    return backend.waitUntilHealthy(probe);
}

TEST(E2EMenu, FromRegistrationToPlayAndEarnOnTwoDevices) {
    // Declared before the backend and the menus, so it is destroyed after them: their files live
    // below this folder.
    testing_support::TempDir root;
    const std::filesystem::path phone = root.path() / "phone", tablet = root.path() / "tablet";
    Backend backend(root.path(), "0.0.0"); // what the test engines report
    ASSERT_TRUE(waitForBackend(backend)) << backend.log();
    {
        // Each visit sits in its own block, so the menu is destroyed at the closing brace and the
        // next one has to start from what is on disk, in the keyring and on the server.
        SCOPED_TRACE("register, log in, and be refused Play & Earn without an NFT");
        auto m = device(backend, phone);
        m->click("LogInButton");
        m->click("SignUpButton");
        m->type("RegisterEmailInput", kEmail);
        m->type("RegisterPasswordInput", kPassword);
        m->type("UserNameInput", "mia");
        m->click("RegisterButton");
        ASSERT_TRUE(m->settle());
        EXPECT_FALSE(m->shown("RegisterationPanel")) << backend.log();
        EXPECT_FALSE(m->shown("TryAgainPanel")) << m->text("TryAgainPanelMessage");
        logIn(*m);
        EXPECT_EQ("yes", m->prefs().getString("loggedin"));
        EXPECT_TRUE(m->shown("NewUserRewardPanel"));
        m->click("NewUserRewardButton");
        EXPECT_EQ("False", m->menu().FoundNFT);
        m->click("PlayEarnButton");
        ASSERT_TRUE(m->settle());
        EXPECT_TRUE(m->shown("NoNFTPanel"));
        // Scene 0 is the menu and scene 1 the level, so a refused Play & Earn must leave the index
        // at 0.
        EXPECT_EQ(0, m->engine().scenes().activeIndex());
        EXPECT_FALSE(m->logContains(kPassword));
    }
    // The grant names the account by its email, so it has to follow the registration. It falls
    // between two menus, and the next start is the one that meets it.
    ASSERT_EQ(0, backend.grantNft(kEmail)) << backend.log();
    {
        SCOPED_TRACE("the next start restores the saved login, and Play & Earn opens the level");
        auto m = device(backend, phone);
        ASSERT_TRUE(m->settle());
        m->wait(2.1);
        // Nothing is typed in this visit: the token can only come from what the first visit saved
        // under the phone's folder.
        EXPECT_TRUE(m->logged("Token is valid"));
        EXPECT_EQ("yes", m->prefs().getString("loggedin"));
        m->click("PlayEarnButton");
        ASSERT_TRUE(m->settle());
        m->wait(0.1);
        EXPECT_EQ(1, m->engine().scenes().activeIndex());
        EXPECT_EQ("play&earn", m->prefs().getString("mode"));
    }
    {
        SCOPED_TRACE("a second device meets the active session and ends it");
        auto m = device(backend, tablet);
        logIn(*m);
        // The phone never logged out, and closing its menu did not end its session on the server,
        // so the tablet's correct password still meets the panel.
        EXPECT_TRUE(m->shown("AlreadyActiveSessionPanel"));
        EXPECT_NE("yes", m->prefs().getString("loggedin"));
        m->click("ForceLogOutButton");
        ASSERT_TRUE(m->settle());
        EXPECT_FALSE(m->shown("AlreadyActiveSessionPanel"));
        EXPECT_EQ("", m->secrets().get("password"));
        // Calling logIn here would open the form and type everything again; pressing the button
        // alone shows that the fields survived the forced logout.
        pressLogIn(*m); // the form still holds what was typed
        EXPECT_EQ("yes", m->prefs().getString("loggedin"));
        EXPECT_NE("", m->secrets().get("Token"));
        // Both traces are in force from here to the end of the block, so a failure below prints
        // the two of them.
        SCOPED_TRACE("and logs out on every device from the profile");
        m->click("LogInButton");
        m->click("LogOutAllButton");
        m->click("LogOutAllConfirmButton");
        ASSERT_TRUE(m->settle());
        EXPECT_FALSE(m->prefs().hasKey("loggedin"));
        EXPECT_EQ("", m->secrets().get("Token"));
        EXPECT_FALSE(m->shown("LoadingPanel"));
    }
    {
        // The tablet's logout cleared the tablet's own secrets, not the phone's. The phone still
        // starts with its old login, has it turned down by the server, and must then drop the
        // loggedin key.
        SCOPED_TRACE("the first device's saved login was ended elsewhere");
        auto m = device(backend, phone);
        ASSERT_TRUE(m->settle());
        EXPECT_TRUE(m->shown("AlreadyActiveSessionPanel"));
        EXPECT_FALSE(m->prefs().hasKey("loggedin"));
    }
    EXPECT_EQ(0, backend.terminate()) << backend.log();
}

TEST(E2EMenu, ABackendWithANewerVersionAsksForAnUpdate) {
    testing_support::TempDir root;
    Backend backend(root.path(), "99.1.0");
    ASSERT_TRUE(waitForBackend(backend)) << backend.log();
    // A fresh folder holds no login, so the update panel has to appear for a player without an
    // account too.
    auto m = device(backend, root.path() / "player");
    ASSERT_TRUE(m->settle());
    m->wait(2.1);
    EXPECT_TRUE(m->shown("UpdateRequiredPanel"));
    EXPECT_TRUE(m->logged("Update required!"));
    EXPECT_EQ(0, backend.terminate()) << backend.log();
}

} // namespace
