// The leaderboard panel against the real quorzy-backend: players registered and scored through the game's
// API client, the player's own run posted from the menu, the boards read and the player's row found; then,
// after the server restarts with a hundred better players in its database, the player outside the top 100.
#include "engine/backend/secret/SecretCredentialStore.h"
#include "engine/platform/MemoryCredentialStore.h"
#include "net/NetworkAPImanager.h"
#include "tests/e2e/BackendProcess.h"
#include "tests/menu/MenuFixture.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using e2e_test::Backend;
using menu_test::MenuFixture;
using quorzy::NetworkAPImanager;

constexpr const char* kPassword = "board-pass-5521";

// Registers the account `name`, logs it in and posts its best scores, through the game's API client in an
// engine of its own.
void seedPlayer(const Backend& backend, const std::string& name, int quorzyScore, int megaScore) {
    SCOPED_TRACE("seeding " + name);
    net_test::NetEngine e;
    e->setCredentials(std::make_unique<engine::MemoryCredentialStore>());
    quorzy::net::serverURL = backend.url();
    auto& api = e->world().create("NetworkAPImanager").addComponent<NetworkAPImanager>();
    e->world().wakePending();
    int failures = 0;
    const auto failed = [&failures] { ++failures; };
    const auto step = [&](const std::function<void()>& start) {
        start();
        do ASSERT_TRUE(e.settle()) << "a request hung";
        while (e.web().inFlight() > 0);
    };
    const std::string email = name + "@example.com";
    step([&] { api.register_(email, kPassword, name); });
    step([&] {
        api.Login(
            email, kPassword, [] {}, failed);
    });
    ASSERT_FALSE(api.MyToken.empty()) << backend.log();
    e->credentials().set("Token", api.MyToken);
    step([&] {
        api.UpdateScoreQuorzy(
            quorzyScore, [] {}, failed);
    });
    step([&] {
        api.UpdateScore(
            megaScore, [] {}, failed);
    });
    EXPECT_EQ(0, failures) << backend.log();
}

std::unique_ptr<MenuFixture> device(const Backend& backend, const std::filesystem::path& dir) {
    return std::make_unique<MenuFixture>(backend.url(), dir, [dir](engine::Engine& e) {
        e.setCredentials(std::make_unique<engine::SecretCredentialStore>(e.log(), dir.string()));
    });
}

bool waitForBackend(Backend& backend) {
    net_test::NetEngine probe;
    return backend.waitUntilHealthy(probe);
}

std::vector<std::string> quorzyRows(MenuFixture& m) {
    std::vector<std::string> rows;
    for (const engine::Object* row : m.engine().world().find("QuorzyContent")->children()) {
        const auto& c = row->children();
        rows.push_back(c[0]->children()[0]->getComponent<engine::UIText>()->text + " " +
                       c[2]->getComponent<engine::UIText>()->text + " " + c[5]->getComponent<engine::UIText>()->text);
    }
    return rows;
}

// Shows the panel again, so that it looks for the player among the rows the refresh has built.
void reopenBoards(MenuFixture& m) {
    m.click("LeaderBoardCloseButton");
    m.click("LeaderBoardButton");
    m.frames(2);
}

TEST(E2EBoards, ThePlayersRowIsFoundThenMissingOutsideTheTopHundred) {
    testing_support::TempDir root;
    const std::filesystem::path phone = root.path() / "phone";
    std::optional<Backend> backend(std::in_place, root.path(), "0.0.0");
    ASSERT_TRUE(waitForBackend(*backend)) << backend->log();
    seedPlayer(*backend, "cyd", 1200, 50);
    seedPlayer(*backend, "ann", 900, 40); // a tie: the score reached first ranks first
    seedPlayer(*backend, "bob", 900, 30);
    seedPlayer(*backend, "dee", 300, 20);
    {
        SCOPED_TRACE("mia signs up, logs in, posts a run and finds her row on the boards");
        auto m = device(*backend, phone);
        m->click("LogInButton");
        m->click("SignUpButton");
        m->type("RegisterEmailInput", "mia@example.com");
        m->type("RegisterPasswordInput", kPassword);
        m->type("UserNameInput", "mia");
        m->click("RegisterButton");
        ASSERT_TRUE(m->settle());
        m->click("LogInButton");
        m->type("EmailInput", "mia@example.com");
        m->type("PasswordInput", kPassword);
        m->click("LoginButton");
        ASSERT_TRUE(m->settle());
        ASSERT_EQ("yes", m->prefs().getString("loggedin")) << backend->log();
        // Posted before the refresh that the login started has fetched the boards.
        NetworkAPImanager::instance->UpdateScoreQuorzy(
            500, [] {}, [] {});
        ASSERT_TRUE(m->settle());
        m->wait(2.1);
        ASSERT_TRUE(m->settle());
        m->click("NewUserRewardButton");
        m->click("LeaderBoardButton");
        m->frames(2);
        EXPECT_EQ((std::vector<std::string>{"1 cyd 1200", "2 ann 900", "3 bob 900", "4 mia 500", "5 dee 300"}),
                  quorzyRows(*m));
        EXPECT_EQ(4u, m->engine().world().find("MegaContent")->children().size());
        EXPECT_EQ("4", m->text("OwnRankNo"));
        EXPECT_EQ("mia", m->text("OwnRankName"));
        EXPECT_EQ("500", m->text("OwnRankScore"));
        EXPECT_FALSE(m->shown("EntryNotFound"));
        EXPECT_TRUE(m->logged("Matching player entry found: mia"));
        EXPECT_TRUE(m->shown("Ticker"));
    }
    ASSERT_EQ(0, backend->terminate()) << backend->log();
    // Sign-ups from one address are rate-limited, so the hundred better players are written by the operator.
    ASSERT_TRUE(backend->runSql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                                "INSERT INTO accounts (email, username, password_hash, created_at_ms) "
                                "SELECT 'pilot' || i || '@example.com', 'pilot' || i, 'none', 0 FROM n;"
                                "INSERT INTO scores (account_id, board, best, reached_at_ms) "
                                "SELECT id, 1, 2000 + CAST(substr(username, 6) AS INTEGER), 0 FROM accounts "
                                "WHERE username LIKE 'pilot%';"));
    backend.emplace(root.path(), "0.0.0");
    ASSERT_TRUE(waitForBackend(*backend)) << backend->log();
    {
        SCOPED_TRACE("the next start: mia is not among the hundred rows");
        auto m = device(*backend, phone);
        ASSERT_TRUE(m->settle());
        m->wait(2.1);
        ASSERT_EQ("yes", m->prefs().getString("loggedin")) << backend->log();
        m->click("LeaderBoardButton"); // its first showing refreshes the boards
        m->wait(2.1);
        ASSERT_TRUE(m->settle());
        reopenBoards(*m);
        const std::vector<std::string> rows = quorzyRows(*m);
        ASSERT_EQ(100u, rows.size());
        EXPECT_EQ("1 pilot100 2100", rows.front());
        EXPECT_EQ("100 pilot1 2001", rows.back());
        EXPECT_TRUE(m->shown("EntryNotFound"));
        EXPECT_EQ("100", m->text("OwnRankNo")) << "the own-rank line shows the last row visited";
        EXPECT_EQ("pilot1", m->text("OwnRankName"));
        EXPECT_TRUE(m->logged("Player entry not found!"));
    }
    EXPECT_EQ(0, backend->terminate()) << backend->log();
}

} // namespace
