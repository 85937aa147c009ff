// Session rules, account deletion, password reset by mailed link, the NFT grant command and login back-off.

#include "tests/server/BackendTestServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace quorzy::backend::test {
namespace {

using nlohmann::json;

// The product is 86,400,000 and is worked out in int, where it still fits; the 64-bit type matters
// for the sums the tests build from it.
constexpr std::int64_t kDayMs = 24 * 3'600'000;

// signUp also logs in, so the account already holds a session when the second login arrives. That
// login has the right password, yet gets 409 with alreadyHaveSession true; a back-off answers 429
// with the same field false.
TEST(BackendSessions, OneActiveSessionPerAccount) {
    TestBackend backend;
    const TestClient client = backend.client();
    const std::string first = client.signUp("ann@example.com", "ann");

    const HttpResult second = client.login("ann@example.com");
    EXPECT_EQ(second.status, 409);
    EXPECT_EQ(second.json["data"]["alreadyHaveSession"], true);
    EXPECT_EQ(client.get("/api/game/auth", first).status, 200) << "the refused login must not end the first one";

    ASSERT_EQ(client.get("/api/game/logout", first).status, 200);
    EXPECT_EQ(client.get("/api/game/auth", first).json["success"], false);
    const HttpResult again = client.login("ann@example.com");
    ASSERT_EQ(again.status, 200);
    // The login inside signUp was the account's first accepted one, so this later one no longer
    // counts as a new user's.
    EXPECT_EQ(again.json["data"]["user"]["isNewUser"], false) << "only the first login is a new user's";
    EXPECT_NE(again.json["data"]["token"], first);
}

// The route takes e-mail and password, not a token, so a player can end a session from a device
// that doesn't hold it. The old token is then tried on two writes and two reads, and the closing
// login would get 409 if a session were left.
TEST(BackendSessions, LogoutEverywhereEndsTheSessionAndItsTokenGoesStale) {
    TestBackend backend;
    const TestClient client = backend.client();
    const std::string token = client.signUp("ann@example.com", "ann");
    ASSERT_EQ(
        client.post("/api/game/logout-all-sessions", json{{"email", "ann@example.com"}, {"password", "secret-123"}})
            .status,
        200);
    // Naming std::pair on the first element fixes the list's type as two C strings, which lets the
    // second be a bare brace list. The body is wrapped in std::string below because a C string
    // converts equally well to std::string and to json, which would make the call to post
    // ambiguous.
    for (const auto& [path, body] : {std::pair{"/api/update_highest_score", R"({"highest_score": 5})"},
                                     {"/api/update-data", R"({"totalpeanuts": 5})"}}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(client.post(path, std::string(body), token).status, 401);
    }
    EXPECT_EQ(client.get("/api/game/auth", token).json["success"], false);
    EXPECT_EQ(client.get("/api/get-NFTs", token).status, 401);
    EXPECT_EQ(client.login("ann@example.com").status, 200);
}

TEST(BackendSessions, ExpiredSessionNeitherAuthenticatesNorBlocksANewLogin) {
    TestBackend backend([](Config& config) { config.sessionDays = 2; });
    const TestClient client = backend.client();
    const std::string token = client.signUp("ann@example.com", "ann");
    // With sessionDays at 2 this moves the server's clock by 172,800,001 ms, one past the limit.
    // Nobody logs out here, so the 200 for the new login shows that an expired session is not
    // counted as an active one.
    backend.advanceClock(2 * kDayMs + 1);
    EXPECT_EQ(client.get("/api/game/auth", token).status, 401);
    EXPECT_EQ(client.login("ann@example.com").status, 200);
}

// The count is read from the reply to the second login, after the session that stored it has
// ended, so it must be kept with the account and not with the session.
TEST(BackendSessions, PeanutsComeBackWithTheNextLogin) {
    TestBackend backend;
    const TestClient client = backend.client();
    const std::string token = client.signUp("ann@example.com", "ann");
    ASSERT_EQ(client.post("/api/update-data", json{{"totalpeanuts", 150}}, token).status, 200);
    ASSERT_EQ(client.get("/api/game/logout", token).status, 200);
    EXPECT_EQ(client.login("ann@example.com").json["data"]["user"]["data"]["totalpeanuts"], 150);
}

TEST(BackendAccounts, DeletionRemovesTheAccountAndItsScores) {
    TestBackend backend;
    const TestClient client = backend.client();
    const std::string token = client.signUp("ann@example.com", "ann");
    ASSERT_EQ(client.post("/api/update_highest_score", json{{"highest_score", 900}}, token).status, 200);
    ASSERT_EQ(client.post("/api/update_highest_score_quorzy", json{{"highest_score_quorzy", 90}}, token).status, 200);

    ASSERT_EQ(client.get("//api/game/delete-acc", token).status, 200);
    // Ann is the sole player on this server, so an empty array on both boards means her rows are
    // gone, one for each score posted above.
    EXPECT_EQ(client.get("/api/get_highest_score_users/10").json, json::array());
    EXPECT_EQ(client.get("/api/get_highest_score_quorzy_users/100").json, json::array());
    EXPECT_EQ(client.get("/api/game/auth", token).status, 401);
    EXPECT_EQ(client.login("ann@example.com").status, 401);
    // signUp expects 201 from the registration, so it would fail here with 409 if the deletion had
    // left the e-mail or the name behind.
    EXPECT_FALSE(client.signUp("ann@example.com", "ann").empty()) << "e-mail and name are free again";
}

// The reset link of the newest mail file; the file must be the owner's alone.
std::string newestResetToken(const std::filesystem::path& mailDir) {
    // Newest means the greatest file name in text order, not the latest file time. In an empty
    // folder the path stays empty and the stat check below fails. The checks are EXPECT because
    // ASSERT can't be used in a function that returns a value.
    std::filesystem::path newest;
    for (const auto& entry : std::filesystem::directory_iterator(mailDir))
        if (newest.empty() || entry.path().filename() > newest.filename()) newest = entry.path();
    struct stat info {};
    EXPECT_EQ(::stat(newest.c_str(), &info), 0);
    // The mask drops the file type bits: a regular file with mode 0100600 gives 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(newest);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch match;
    // The match holds iterators into the searched string, so the text needs a named variable that
    // lives until the token has been copied out.
    const std::string body = text.str();
    EXPECT_TRUE(std::regex_search(body, match, std::regex("reset-password\\?token=([0-9a-f]{64})"))) << body;
    // After a failed search the match has size 0 and the result is an empty string; after a hit it
    // has size 2, the whole match and the token.
    return match.size() > 1 ? match[1].str() : "";
}

TEST(BackendPasswordReset, MailedLinkSetsANewPasswordOnce) {
    TestBackend backend;
    const TestClient client = backend.client();
    const std::string token = client.signUp("ann@example.com", "ann");

    // The account was registered with a small "a". The capital here checks that the lookup ignores
    // case, which the count of one mail below confirms, since the reply is the same either way.
    const HttpResult known = client.post("/api/game/forget-password", json{{"email", "Ann@example.com"}});
    const HttpResult unknown = client.post("/api/game/forget-password", json{{"email", "nobody@example.com"}});
    EXPECT_EQ(known.status, 200);
    EXPECT_EQ(unknown.status, known.status);
    EXPECT_EQ(unknown.body, known.body) << "the reply must not tell whether the e-mail has an account";
    // Flushing first keeps the count below from depending on how soon a mail is written.
    backend.flushMail();
    const auto mailDir = backend.dataDir() / "data" / "mail";
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(mailDir), {}), 1) << "one mail, for the known e-mail";
    const std::string link = newestResetToken(mailDir);

    // Opening the link must not use it up, since the POST that follows sends the same token and
    // has to succeed.
    EXPECT_EQ(client.get("/api/game/reset-password?token=" + link).status, 200);
    // This goes out as form fields, the way a browser submits a page, while the repeat at the end
    // of the test sends JSON, so both body formats are covered. The empty third argument means no
    // session token: the link alone proves the right to reset.
    const HttpResult reset = client.post("/api/game/reset-password", "token=" + link + "&password=new-secret-9", "",
                                         "application/x-www-form-urlencoded");
    EXPECT_EQ(reset.status, 200) << reset.body;
    EXPECT_EQ(client.get("/api/game/auth", token).status, 401) << "a reset ends every session";
    EXPECT_EQ(client.login("ann@example.com", "secret-123").status, 401);
    // The session from signUp was never logged out, so a 200 here, not a 409, also shows that the
    // reset ended it.
    EXPECT_EQ(client.login("ann@example.com", "new-secret-9").status, 200);
    EXPECT_EQ(client.post("/api/game/reset-password", json{{"token", link}, {"password", "other-secret-9"}}).status,
              400)
        << "a link works once";
}

TEST(BackendPasswordReset, LinkExpires) {
    TestBackend backend([](Config& config) { config.resetLinkMinutes = 10; });
    const TestClient client = backend.client();
    client.signUp("ann@example.com", "ann");
    ASSERT_EQ(client.post("/api/game/forget-password", json{{"email", "ann@example.com"}}).status, 200);
    backend.flushMail();
    const std::string link = newestResetToken(backend.dataDir() / "data" / "mail");
    // This is 600,001 ms, one past the ten minutes. Both the page and the submission must refuse
    // the link, and the last login shows that the refused submission left the password unchanged.
    backend.advanceClock(10 * 60'000 + 1);
    EXPECT_EQ(client.get("/api/game/reset-password?token=" + link).status, 400);
    EXPECT_EQ(client.post("/api/game/reset-password", json{{"token", link}, {"password", "new-secret-9"}}).status, 400);
    EXPECT_EQ(client.login("ann@example.com", "new-secret-9").status, 401);
}

// The command runs as a separate process on the data folder of a server that is still up. The same
// token sees the grant on its next request, so neither a restart nor a new login is needed.
TEST(BackendNft, GrantCommandOfTheBinaryShowsInGetNfts) {
    TestBackend backend;
    const TestClient client = backend.client();
    const std::string token = client.signUp("ann@example.com", "ann");
    EXPECT_EQ(client.get("/api/get-NFTs", token).json["foundAnyNFT"], false);

    const std::string dataDir = (backend.dataDir() / "data").string();
    // std::system hands the line to a shell, hence the quotes round the folder. The e-mail is in
    // capitals to check that the command ignores case as well.
    const std::string grant =
        std::string(QUORZY_BACKEND_BINARY) + " grant-nft ANN@example.com --data-dir '" + dataDir + "'";
    ASSERT_EQ(std::system((grant + " >/dev/null").c_str()), 0);
    EXPECT_EQ(client.get("/api/get-NFTs", token).json["foundAnyNFT"], true);
    const std::string unknown =
        std::string(QUORZY_BACKEND_BINARY) + " grant-nft nobody@example.com --data-dir '" + dataDir + "'";
    EXPECT_NE(std::system((unknown + " 2>/dev/null").c_str()), 0);
}

TEST(BackendBackoff, FailedLoginsSlowTheAccountDownWithoutLockingItOut) {
    // Three failures are free, the first wait is 1000 ms and waits are capped at 4000 ms.
    TestBackend backend([](Config& config) { config.accountBackoff = {3, 1000, 4000, 60'000}; });
    const TestClient client = backend.client();
    const std::string token = client.signUp("ann@example.com", "ann");
    ASSERT_EQ(client.get("/api/game/logout", token).status, 200);

    // The fourth failure is the first beyond the free ones. It still gets 401, because the wait it
    // starts applies to the attempts after it.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(client.login("ann@example.com", "wrong-pass").status, 401);
    // Waits double after each failure beyond the free ones, up to the cap; the right password waits too.
    for (const std::int64_t waitMs : {1000, 2000, 4000, 4000}) {
        SCOPED_TRACE(waitMs);
        // A login refused during the wait must not count as a failure. Failures 4, 5, 6 and 7 give
        // 1000, 2000, 4000 and again 4000 ms; counting the refusals too would reach the cap
        // sooner.
        const HttpResult slowed = client.login("ann@example.com");
        EXPECT_EQ(slowed.status, 429);
        EXPECT_EQ(slowed.json["data"]["alreadyHaveSession"], false);
        EXPECT_NE(slowed.json["errors"][0]["msg"].get<std::string>().find("wait"), std::string::npos);
        const auto retryAfter = slowed.headers.find("Retry-After");
        ASSERT_NE(retryAfter, slowed.headers.end());
        EXPECT_EQ(retryAfter->second, std::to_string(waitMs / 1000));
        // Moving the clock by exactly the announced wait is enough for the next guess to be judged
        // again, and its failure starts the next wait.
        backend.advanceClock(waitMs);
        EXPECT_EQ(client.login("ann@example.com", "wrong-pass").status, 401);
    }
    backend.advanceClock(4000);
    EXPECT_EQ(client.login("ann@example.com").status, 200) << "after the wait the right password gets in";
}

TEST(BackendBackoff, OneAddressGuessingAtManyAccountsIsSlowedToo) {
    TestBackend backend([](Config& config) { config.addressBackoff = {3, 1000, 60'000, 60'000}; });
    const TestClient client = backend.client();
    // Each account fails just once, so none uses up its own free failures. The fourth failure
    // starts the wait of the address, and the fifth login meets it with an e-mail not tried
    // before.
    for (int i = 0; i < 4; ++i) client.login("guess" + std::to_string(i) + "@example.com", "wrong-pass");
    EXPECT_EQ(client.login("another@example.com", "wrong-pass").status, 429);
}

// An attacker who guesses again whenever its wait lapses must not keep the owner out, from another address,
// neither from logging in nor from logging out everywhere.
TEST(BackendBackoff, GuessesFromOneAddressNeverKeepTheOwnerOut) {
    TestBackend backend;
    const TestClient attacker(backend.port(), "127.0.0.2");
    const TestClient owner(backend.port(), "127.0.0.3");
    const TestClient firstDevice = backend.client();
    // The inner signUp runs first and its token is logged out at once. A session left open would
    // turn the owner's first login into a 409.
    ASSERT_EQ(firstDevice.get("/api/game/logout", firstDevice.signUp("ann@example.com", "ann")).status, 200);

    // Refusals are counted over 50 logins and 25 logouts everywhere and checked once, so a failure
    // shows how often the owner was kept out.
    int refusedOwner = 0;
    for (int round = 0; round < 50; ++round) {
        HttpResult guess = attacker.login("ann@example.com", "guess-" + std::to_string(round));
        if (guess.status == 429) {
            // Retry-After is in seconds and the clock in milliseconds. Waiting exactly that long
            // makes the guesses as frequent as the back-off allows.
            backend.advanceClock(std::stoll(guess.headers.find("Retry-After")->second) * 1000);
            guess = attacker.login("ann@example.com", "guess-" + std::to_string(round));
        }
        EXPECT_EQ(guess.status, 401) << "the attacker's wait has lapsed";
        const HttpResult login = owner.login("ann@example.com");
        if (login.status != 200) ++refusedOwner;
        const std::string token = login.json.is_object() ? login.json["data"].value("token", "") : "";
        // Either branch ends the session just opened, since the next round's login would otherwise
        // get 409. Even rounds use the token, odd rounds the password, so both ways out are tried
        // under guessing.
        if (round % 2 == 0)
            owner.get("/api/game/logout", token);
        else if (owner
                     .post("/api/game/logout-all-sessions",
                           json{{"email", "ann@example.com"}, {"password", "secret-123"}})
                     .status != 200)
            ++refusedOwner;
    }
    EXPECT_EQ(refusedOwner, 0);
    EXPECT_EQ(attacker.login("ann@example.com", "secret-123").status, 429) << "the attacker still waits";
}

// Guesses spread over many addresses slow each of them, once it has failed on the account, but not an
// address that has given the right password before.
TEST(BackendBackoff, GuessesFromManyAddressesSlowOnlyAddressesNotYetProven) {
    TestBackend backend([](Config& config) { config.accountBackoff = {3, 1000, 60'000, 15 * 60'000}; });
    const TestClient home = backend.client();
    ASSERT_EQ(home.get("/api/game/logout", home.signUp("ann@example.com", "ann")).status, 200);
    for (int i = 2; i < 12; ++i)
        EXPECT_EQ(TestClient(backend.port(), "127.0.0." + std::to_string(i)).login("ann@example.com", "guess").status,
                  401);

    EXPECT_EQ(TestClient(backend.port(), "127.0.0.2").login("ann@example.com", "guess").status, 429);
    // The login inside signUp proved this address. The clock has not moved, so the account's wait
    // is still running for others, yet the slip is judged at once and the right password follows
    // without delay.
    EXPECT_EQ(home.login("ann@example.com", "mistyped").status, 401);
    EXPECT_EQ(home.login("ann@example.com").status, 200) << "a proven address pays only for its own failures";
}

TEST(BackendRegistration, TakenNamesAreRefusedAndEachAddressIsThrottled) {
    TestBackend backend([](Config& config) { config.registrationBackoff = {3, 2000, 60'000, 15 * 60'000}; });
    const TestClient client = backend.client();
    // Posts directly because TestClient::signUp expects success, while this test needs the 409 and
    // 429 replies.
    const auto signUp = [](const TestClient& from, const std::string& name) {
        return from.post("/api/game/register",
                         json{{"email", name + "@example.com"}, {"password", "secret-123"}, {"username", name}});
    };
    ASSERT_EQ(signUp(client, "ann").status, 201);
    EXPECT_EQ(signUp(client, "ann").status, 409);
    EXPECT_EQ(signUp(client, "bob").status, 201);
    EXPECT_EQ(signUp(client, "cid").status, 201);
    // Accepted and refused sign-ups both count: ann, ann again, bob and cid make four, one beyond
    // the three free, which starts the wait of 2000 ms reported as "2".
    const HttpResult throttled = signUp(client, "dee");
    EXPECT_EQ(throttled.status, 429);
    EXPECT_EQ(throttled.headers.find("Retry-After")->second, "2");
    EXPECT_EQ(signUp(TestClient(backend.port(), "127.0.0.2"), "dee").status, 201) << "another address is not slowed";
    backend.advanceClock(2000);
    EXPECT_EQ(signUp(client, "eve").status, 201);
}

} // namespace
} // namespace quorzy::backend::test
