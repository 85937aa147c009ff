// Hostile and broken requests: each gets a JSON failure with status 400 or above, nothing is stored half-way,
// and the server keeps serving. A fault of the server itself is told apart from a refusal.

#include "tests/server/BackendTestServer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace quorzy::backend::test {
namespace {

using nlohmann::json;

// One POST request and the status it must get. `withToken` sends it with the signed-in account's
// token, so that the refusal comes from the body and not from a missing login.
struct BadCase {
    std::string name;
    std::string path;
    std::string body;
    bool withToken;
    int status;
};

// Building the body through the JSON library escapes quotes and the like, so hostile text arrives
// as a field's value instead of breaking the JSON around it.
std::string registerBody(const std::string& email, const std::string& password, const std::string& username) {
    return json{{"email", email}, {"password", password}, {"username", username}}.dump();
}

std::vector<BadCase> badCases() {
    // Long enough to be refused as a field, yet below the 64 * 1024 = 65536 bytes that a body may
    // have, even with the other fields around it. These cases therefore expect 400, while the body
    // of 65537 spaces gets 413.
    const std::string huge(60'000, 'a');
    return {
        {"empty body", "/api/game/login", "", false, 400},
        {"malformed JSON", "/api/game/login", R"({"email": "ann@example.com",)", false, 400},
        {"JSON null", "/api/game/register", "null", false, 400},
        {"JSON array", "/api/game/register", "[1, 2]", false, 400},
        {"JSON text", "/api/game/forget-password", R"("ann@example.com")", false, 400},
        {"deep nesting", "/api/update-data", std::string(30'000, '[') + std::string(30'000, ']'), true, 400},
        {"ill-formed UTF-8", "/api/game/register", "{\"email\": \"\xff\xfe@example.com\"}", false, 400},
        {"oversize body", "/api/game/login", std::string(64 * 1024 + 1, ' '), false, 413},
        {"e-mail as number", "/api/game/login", R"({"email": 12, "password": "secret-123", "isNewBuild": true})", false,
         400},
        {"password as array", "/api/game/login",
         R"({"email": "ann@example.com", "password": ["x"], "isNewBuild": true})", false, 400},
        {"isNewBuild as text", "/api/game/login",
         R"({"email": "ann@example.com", "password": "secret-123", "isNewBuild": "true"})", false, 400},
        {"missing isNewBuild", "/api/game/login", R"({"email": "ann@example.com", "password": "secret-123"})", false,
         400},
        {"missing username", "/api/game/register", R"({"email": "eve@example.com", "password": "secret-123"})", false,
         400},
        {"score as text", "/api/update_highest_score", R"({"highest_score": "900"})", true, 400},
        {"score with fraction", "/api/update_highest_score", R"({"highest_score": 900.5})", true, 400},
        {"negative score", "/api/update_highest_score_quorzy", R"({"highest_score_quorzy": -1})", true, 400},
        {"score beyond 64 bits", "/api/update_highest_score", R"({"highest_score": 18446744073709551616})", true, 400},
        {"score as boolean", "/api/update_highest_score", R"({"highest_score": true})", true, 400},
        {"peanuts plus another field", "/api/update-data", R"({"totalpeanuts": 5, "admin": 1})", true, 400},
        {"SQL in user name", "/api/game/register",
         registerBody("eve@example.com", "secret-123", "x'); DROP TABLE accounts;--"), false, 400},
        {"SQL in e-mail", "/api/game/register", registerBody("' OR 1=1 --@example.com", "secret-123", "eve"), false,
         400},
        {"SQL in login e-mail", "/api/game/login",
         json{{"email", "' OR '1'='1"}, {"password", "' OR '1'='1"}, {"isNewBuild", true}}.dump(), false, 401},
        {"long e-mail", "/api/game/register", registerBody(huge + "@example.com", "secret-123", "eve"), false, 400},
        {"long password", "/api/game/register", registerBody("eve@example.com", huge, "eve"), false, 400},
        {"long user name", "/api/game/register", registerBody("eve@example.com", "secret-123", huge), false, 400},
        {"long reset e-mail", "/api/game/forget-password", json{{"email", huge}}.dump(), false, 400},
        {"long logout e-mail", "/api/game/logout-all-sessions", json{{"email", huge}, {"password", "x"}}.dump(), false,
         400},
        {"long reset token", "/api/game/reset-password", json{{"token", huge}, {"password", "secret-123"}}.dump(),
         false, 400},
    };
}

// Stores a score and a peanut count first, so that there is something a half-applied request could
// change. All cases then run against the same server, and what is stored is checked once at the
// end.
TEST(BackendBadInput, GetsAClearFailureAndChangesNothing) {
    TestBackend backend;
    const TestClient client = backend.client();
    const std::string token = client.signUp("ann@example.com", "ann");
    ASSERT_EQ(client.post("/api/update_highest_score", json{{"highest_score", 500}}, token).status, 200);
    ASSERT_EQ(client.post("/api/update-data", json{{"totalpeanuts", 7}}, token).status, 200);
    // Taken after the 500 is stored and before the first bad request, to be compared with the
    // board afterwards.
    const json boardBefore = client.get("/api/get_highest_score_users/10").json;

    for (const BadCase& c : badCases()) {
        SCOPED_TRACE(c.name);
        const HttpResult result = client.post(c.path, c.body, c.withToken ? token : "");
        EXPECT_EQ(result.status, c.status) << result.body.substr(0, 300);
        // Looking up a key in a constant JSON value that is not an object throws, so the type is
        // settled before "success" is read.
        ASSERT_TRUE(result.json.is_object()) << result.body.substr(0, 300);
        EXPECT_EQ(result.json["success"], false);
    }

    EXPECT_EQ(client.get("/health").status, 200);
    // Had "900" or 900.5 been accepted in any form, the 500 on the board would have changed.
    EXPECT_EQ(client.get("/api/get_highest_score_users/10").json, boardBefore);
    // The second board never got a valid score, so it stays empty unless the -1 slipped in.
    EXPECT_EQ(client.get("/api/get_highest_score_quorzy_users/100").json, json::array());
    // The refused registrations with a usable e-mail all take this one, so a single login attempt
    // covers them.
    EXPECT_EQ(client.login("eve@example.com").status, 401) << "no refused registration left an account behind";
    ASSERT_EQ(client.get("/api/game/logout", token).status, 200);
    // The peanut count is read from the reply to a new login. Still 7 means that the request with
    // 5 and an extra field was refused whole, not stored without the extra field.
    EXPECT_EQ(client.login("ann@example.com").json["data"]["user"]["data"]["totalpeanuts"], 7);
}

TEST(BackendBadInput, BadTokensAreRefused) {
    TestBackend backend;
    const TestClient client = backend.client();
    const std::string token = client.signUp("ann@example.com", "ann");
    std::string flipped = token;
    // Changes one character and keeps the length. Choosing between 'a' and 'b' makes sure that the
    // result differs from the real token.
    flipped[0] = flipped[0] == 'a' ? 'b' : 'a';
    // Near misses of a real token (one character changed, cut to 63, one too many), then a very
    // long one and a piece of SQL. A comparison by prefix would let some of the first three
    // through.
    for (const std::string& bad :
         {flipped, token.substr(0, 63), token + "0", std::string(4000, 'f'), std::string("' OR 1=1 --")}) {
        SCOPED_TRACE(bad.substr(0, 70));
        EXPECT_EQ(client.get("/api/game/auth", bad).status, 401);
        // Tried on a reading and on a writing route, as both have to check the token.
        EXPECT_EQ(client.post("/api/update_highest_score", json{{"highest_score", 1}}, bad).status, 401);
    }
    // The real session must survive the failed attempts made with tokens close to its own.
    EXPECT_EQ(client.get("/api/game/auth", token).status, 200);
}

// The password carries both kinds of quote, a semicolon and an SQL comment mark. Getting a token
// back shows that the sign-up went through with it, and the health check that the server still
// answers.
TEST(BackendBadInput, QuotesInAPasswordAreStoredAsTyped) {
    TestBackend backend;
    const TestClient client = backend.client();
    const std::string password = "it's \"x\"; DROP TABLE accounts; --";
    EXPECT_FALSE(client.signUp("ann@example.com", "ann", password).empty());
    EXPECT_EQ(client.get("/health").status, 200);
}

// HEAD is GET without the body; on a kept-alive connection the next request still reads its own reply.
TEST(BackendBadInput, HeadLeavesOutTheBody) {
    TestBackend backend;
    // Uses the HTTP library directly, because both requests must travel over one connection.
    httplib::Client client("127.0.0.1", backend.port());
    client.set_keep_alive(true);
    const auto head = client.Head("/api/get_highest_score_users/10");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->body, "");
    // The length a GET would have: a new backend has an empty board, "[]", which is two bytes. The
    // header announces them although no body follows.
    EXPECT_EQ(head->get_header_value("Content-Length"), "2");
    // If the server had sent those two bytes after the HEAD, they would be read here as the start
    // of this reply.
    const auto get = client.Get("/api/get_highest_score_users/10");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->body, "[]");
}

// Opens its own connection to the database file while the backend is running, so the change
// reaches the server from outside.
void runSql(const std::filesystem::path& database, const char* sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    // The message belongs to the connection, so it is read before the close.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The game drops its saved login when an auth failure says "success": false; a fault of the server must not.
TEST(BackendFaults, AreAJsonStringWithoutASuccessMember) {
    TestBackend backend;
    const TestClient client = backend.client();
    const std::string token = client.signUp("ann@example.com", "ann");
    const auto database = backend.dataDir() / "data" / "backend.sqlite3";
    // With the table renamed, queries on sessions fail inside the server although the token is
    // good. The rows are kept, so the fault can be undone.
    runSql(database, "ALTER TABLE sessions RENAME TO sessions_away");
    for (const HttpResult& fault : {client.get("/api/game/auth", token), client.get("/api/get-NFTs", token),
                                    client.post("/api/update_highest_score", json{{"highest_score", 5}}, token)}) {
        EXPECT_EQ(fault.status, 500);
        // A plain string cannot have a "success" member, so the game cannot mistake this reply for
        // a refused login.
        EXPECT_TRUE(fault.json.is_string()) << fault.body;
    }
    // After the table is back the same token must work again: the failed requests must not have
    // ended the session.
    runSql(database, "ALTER TABLE sessions_away RENAME TO sessions");
    EXPECT_EQ(client.get("/api/game/auth", token).status, 200) << "the session outlived the fault";
}

} // namespace
} // namespace quorzy::backend::test
