// Every endpoint the game calls, success and failure, through both a single and a doubled leading slash.

#include "tests/server/BackendTestServer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quorzy::backend::test {
namespace {

using nlohmann::json;

// Which session token a case sends. Ann's is live for the whole run, Stale belonged to an account
// that has since logged out, and None becomes an empty string in tokenFor.
enum class Token { None, Ann, Stale };

// One member the reply must hold, addressed by JSON pointer. The pointer also fixes the shape
// around it: "/errors/0/msg" wants `errors` to hold an element 0, while "/errors/msg" wants `msg`
// directly inside an `errors` object. Both shapes occur in the table, depending on the endpoint.
struct Expect {
    std::string pointer;
    std::optional<json> value; // nothing: the member only has to be there
};

// One request with its expected answer. Cases are not independent: they run in table order against
// the same backend, so what an earlier one saves is there for the later ones.
struct Case {
    std::string name;
    std::string method;
    std::string path; // without the leading slash
    // Used by POST cases only; a POST without a body is sent as an empty JSON object, and a GET
    // ignores this member.
    std::optional<json> body;
    Token token;
    int status;
    std::vector<Expect> members;
};

// The table is built on the first call and then shared by both slash variants, so a case must hold
// nothing that depends on a particular backend. The accounts and tokens it refers to are made by
// the fixture's SetUp.
const std::vector<Case>& cases() {
    // Ann still holds the session from SetUp, so even this login has to end in 409 with
    // `alreadyHaveSession` true. Bob's login succeeds because he was only registered and has no
    // session yet.
    const json annLogin = {{"email", "ann@example.com"}, {"password", "secret-123"}, {"isNewBuild", true}};
    // Keep the order when adding rows. The board rows expect the 700 and 90 that the score rows
    // above them saved, not the 500 and 40 from SetUp. The logout and delete rows near the end are
    // all refusals, so Ann's session and scores last through the whole table. An empty `{}` as a
    // member's value asks only for its presence, which suits tokens and messages whose text is not
    // pinned down.
    static const std::vector<Case> table = {
        {"version", "GET", "api/version/get", {}, Token::None, 200, {{"/version", "1.8.5"}}},
        {"register",
         "POST",
         "api/game/register",
         json{{"email", "cyd@example.com"}, {"password", "secret-123"}, {"username", "cyd"}},
         Token::None,
         201,
         {{"/success", true}}},
        {"register taken e-mail",
         "POST",
         "api/game/register",
         json{{"email", "ANN@example.com"}, {"password", "secret-123"}, {"username", "ann2"}},
         Token::None,
         409,
         {{"/errors/0/msg", "An account with this e-mail address already exists"}}},
        {"register taken name",
         "POST",
         "api/game/register",
         json{{"email", "ann2@example.com"}, {"password", "secret-123"}, {"username", "ANN"}},
         Token::None,
         409,
         {{"/errors/0/msg", "This user name is taken; please choose another one"}}},
        {"register bad e-mail",
         "POST",
         "api/game/register",
         json{{"email", "ann@example.c"}, {"password", "secret-123"}, {"username", "dee"}},
         Token::None,
         400,
         {{"/errors/0/msg", "please enter a valid e-mail address"}}},
        {"register short password",
         "POST",
         "api/game/register",
         json{{"email", "dee@example.com"}, {"password", "short"}, {"username", "dee"}},
         Token::None,
         400,
         {{"/errors/0/msg", "The password must have at least 8 characters"}}},
        {"login",
         "POST",
         "api/game/login",
         json{{"email", "bob@example.com"}, {"password", "secret-123"}, {"isNewBuild", false}},
         Token::None,
         200,
         {{"/data/token", {}},
          {"/data/user/username", "bob"},
          {"/data/user/isNewUser", true},
          {"/data/user/data/totalpeanuts", 0}}},
        {"login wrong password",
         "POST",
         "api/game/login",
         json{{"email", "bob@example.com"}, {"password", "wrong-pass"}, {"isNewBuild", true}},
         Token::None,
         401,
         {{"/errors/0/msg", "Wrong e-mail or password"}, {"/data/alreadyHaveSession", false}}},
        {"login while logged in",
         "POST",
         "api/game/login",
         annLogin,
         Token::None,
         409,
         {{"/errors/0/msg", {}}, {"/data/alreadyHaveSession", true}}},
        {"auth", "GET", "api/game/auth", {}, Token::Ann, 200, {{"/success", true}}},
        {"auth stale token", "GET", "api/game/auth", {}, Token::Stale, 401, {{"/errors/msg", {}}, {"/success", false}}},
        {"auth no token", "GET", "api/game/auth", {}, Token::None, 401, {{"/errors/msg", {}}, {"/success", false}}},
        {"NFTs", "GET", "api/get-NFTs", {}, Token::Ann, 200, {{"/foundAnyNFT", false}}},
        {"NFTs stale token", "GET", "api/get-NFTs", {}, Token::Stale, 401, {{"/success", false}}},
        {"MEGA score",
         "POST",
         "api/update_highest_score",
         json{{"highest_score", 700}},
         Token::Ann,
         200,
         {{"/success", true}}},
        {"MEGA score no token",
         "POST",
         "api/update_highest_score",
         json{{"highest_score", 700}},
         Token::None,
         401,
         {{"/msg", {}}}},
        {"MEGA score wrong member",
         "POST",
         "api/update_highest_score",
         json{{"highest_score_quorzy", 700}},
         Token::Ann,
         400,
         {{"/msg", "\"highest_score\" is missing"}}},
        {"Quorzy score",
         "POST",
         "api/update_highest_score_quorzy",
         json{{"highest_score_quorzy", 90}},
         Token::Ann,
         200,
         {{"/success", true}}},
        {"Quorzy score stale token",
         "POST",
         "api/update_highest_score_quorzy",
         json{{"highest_score_quorzy", 90}},
         Token::Stale,
         401,
         {{"/msg", {}}}},
        {"MEGA board",
         "GET",
         "api/get_highest_score_users/10",
         {},
         Token::None,
         200,
         {{"/0/name", "ann"}, {"/0/highest_score", 700}}},
        {"Quorzy board",
         "GET",
         "api/get_highest_score_quorzy_users/100",
         {},
         Token::None,
         200,
         {{"/0/name", "ann"}, {"/0/username", "ann"}, {"/0/highest_score_quorzy", 90}}},
        {"board of another size", "GET", "api/get_highest_score_users/11", {}, Token::None, 404, {{"/success", false}}},
        {"peanuts", "POST", "api/update-data", json{{"totalpeanuts", 150}}, Token::Ann, 200, {{"/success", true}}},
        {"peanuts unknown field",
         "POST",
         "api/update-data",
         json{{"coins", 150}},
         Token::Ann,
         400,
         {{"/errors/msg", {}}}},
        {"peanuts stale token",
         "POST",
         "api/update-data",
         json{{"totalpeanuts", 150}},
         Token::Stale,
         401,
         {{"/errors/msg", {}}}},
        {"forgotten password",
         "POST",
         "api/game/forget-password",
         json{{"email", "ann@example.com"}},
         Token::None,
         200,
         {{"/success", true}}},
        {"forgotten password bad e-mail",
         "POST",
         "api/game/forget-password",
         json{{"email", "ann"}},
         Token::None,
         400,
         {{"/errors/0/msg", {}}}},
        {"logout stale token", "GET", "api/game/logout", {}, Token::Stale, 401, {{"/errors/0/msg", {}}}},
        {"logout everywhere wrong password",
         "POST",
         "api/game/logout-all-sessions",
         json{{"email", "ann@example.com"}, {"password", "wrong-pass"}},
         Token::None,
         401,
         {{"/errors/0/msg", {}}}},
        {"delete stale token", "GET", "api/game/delete-acc", {}, Token::Stale, 401, {{"/errors/0/msg", {}}}},
        {"health", "GET", "health", {}, Token::None, 200, {{"/status", "ok"}}},
        {"unknown path", "GET", "api/nothing-here", {}, Token::None, 404, {{"/success", false}}},
        {"wrong method", "GET", "api/game/login", {}, Token::None, 405, {{"/errors/0/msg", {}}}},
    };
    return table;
}

// The parameter is the slash prefix put before every path. googletest builds a new fixture object
// for each variant, so each has its own backend, and "cyd" can be registered once under "/" and
// again under "//".
class BackendEndpoints : public ::testing::TestWithParam<std::string> {
protected:
    // Prepares the accounts the table counts on. A failed ASSERT here is fatal, and googletest
    // then skips the test body, so the table never runs against a half-prepared backend.
    void SetUp() override {
        annToken_ = client_.signUp("ann@example.com", "ann");
        // The stale token is one the server really issued and then ended by a logout. That tests a
        // finished session, which a made-up string would not.
        const std::string stale = client_.signUp("old@example.com", "old");
        ASSERT_EQ(client_.get("/api/game/logout", stale).status, 200);
        staleToken_ = stale;
        // Bob is registered directly and not through signUp, which would return a token and so
        // leave him with a session. The "login" row needs him without one.
        ASSERT_EQ(client_
                      .post("/api/game/register",
                            json{{"email", "bob@example.com"}, {"password", "secret-123"}, {"username", "bob"}})
                      .status,
                  201);
        // The starting scores are below those in the table, 500 against 700 here and 40 against 90
        // below. The board rows can therefore pass only if a higher score replaces an earlier one.
        ASSERT_EQ(client_.post("/api/update_highest_score", json{{"highest_score", 500}}, annToken_).status, 200);
        ASSERT_EQ(
            client_.post("/api/update_highest_score_quorzy", json{{"highest_score_quorzy", 40}}, annToken_).status,
            200);
    }

    // None leaves the switch and reaches the empty string at the end. Without a default label, a
    // compiler that checks enum switches can point out a Token value added later and not handled
    // here.
    std::string tokenFor(Token token) const {
        switch (token) {
        case Token::Ann: return annToken_;
        case Token::Stale: return staleToken_;
        case Token::None: break;
        }
        return "";
    }

    // Must stay above client_, whose initializer calls backend_.client(): members are initialized
    // in the order of their declaration and destroyed in reverse, so the backend also outlives the
    // client.
    TestBackend backend_;
    TestClient client_ = backend_.client();
    std::string annToken_;
    std::string staleToken_;
};

// Walks the whole table in one test body, which is what lets the rows build on each other. The
// traces name the row and the pointer in a failure message, as the line number would be the same
// for all of them.
TEST_P(BackendEndpoints, AnswerWhatTheGameReads) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // With the parameter "//", "api/version/get" becomes "//api/version/get", and the expected
        // answer stays the same.
        const std::string path = GetParam() + c.path;
        // Any method other than "GET" is sent as a POST, so a row for a third method would need a
        // branch of its own here.
        const HttpResult result = c.method == "GET"
                                      ? client_.get(path, tokenFor(c.token))
                                      : client_.post(path, c.body.value_or(json::object()), tokenFor(c.token));
        // A wrong status lets the walk go on to the members and to later rows. The ASSERT after it
        // ends the whole test, because a null document has no members to look up.
        EXPECT_EQ(result.status, c.status) << result.body;
        ASSERT_FALSE(result.json.is_null()) << result.body;
        for (const Expect& expect : c.members) {
            SCOPED_TRACE(expect.pointer);
            const json::json_pointer pointer(expect.pointer);
            // The check has to come before the lookup below: `result` is const, and operator[] on
            // a const json value does not add a missing member but has undefined behaviour.
            ASSERT_TRUE(result.json.contains(pointer)) << result.body;
            if (expect.value) {
                EXPECT_EQ(result.json[pointer], *expect.value);
            }
        }
    }
}

// The lambda supplies the names because googletest allows only letters, digits and underscores in
// them, so "/" itself could not serve as one.
INSTANTIATE_TEST_SUITE_P(LeadingSlash, BackendEndpoints, ::testing::Values("/", "//"),
                         [](const auto& info) { return info.param == "/" ? "Single" : "Doubled"; });

// Uses a backend of its own, as both boards must hold exactly the players created here; the
// accounts of the fixture above would shift the ranks.
TEST(BackendBoards, KeepEachPlayersBestInRankOrder) {
    TestBackend backend;
    const TestClient client = backend.client();
    // Twelve players, the MEGA board shows ten; each posts a lower score after its best.
    std::vector<std::string> tokens;
    // The best score of player i is 100 * (i + 1), so player0 has 100 and player11 has 1200. The
    // token at index i belongs to player i, which the Quorzy updates below rely on.
    for (int i = 0; i < 12; ++i) {
        const std::string name = "player" + std::to_string(i);
        tokens.push_back(client.signUp(name + "@example.com", name));
        ASSERT_EQ(
            client.post("/api/update_highest_score", json{{"highest_score", 100 * (i + 1)}}, tokens.back()).status,
            200);
        // The lower score is still answered with 200; that it was not kept shows only in the
        // board, where a 5 would break the expected values.
        ASSERT_EQ(client.post("/api/update_highest_score", json{{"highest_score", 5}}, tokens.back()).status, 200);
    }
    // player0 and player1 tie at 30, posted in that order, and player2 comes last with 80. Arrival
    // order alone would put player2 at the end, and score alone would not settle the tie.
    ASSERT_EQ(client.post("/api/update_highest_score_quorzy", json{{"highest_score_quorzy", 30}}, tokens[0]).status,
              200);
    ASSERT_EQ(client.post("/api/update_highest_score_quorzy", json{{"highest_score_quorzy", 30}}, tokens[1]).status,
              200);
    ASSERT_EQ(client.post("/api/update_highest_score_quorzy", json{{"highest_score_quorzy", 80}}, tokens[2]).status,
              200);

    const json mega = client.get("/api/get_highest_score_users/10").json;
    // Fatal, because the loop below indexes a const array, where reading past the end is
    // undefined.
    ASSERT_EQ(mega.size(), 10u);
    for (int rank = 0; rank < 10; ++rank) {
        SCOPED_TRACE(rank);
        // Rank 0 is player11 with 1200 and rank 9 is player2 with 300. player0 and player1, with
        // 100 and 200, are the two that fall off the board.
        EXPECT_EQ(mega[rank]["name"], "player" + std::to_string(11 - rank));
        EXPECT_EQ(mega[rank]["highest_score"], 100 * (12 - rank));
    }
    // Equal scores rank in the order they were reached.
    const json quorzy = client.get("/api/get_highest_score_quorzy_users/100").json;
    // Comparing the whole array also proves that the nine players without a Quorzy score are
    // absent and that entries carry no further members. The order of members within an object does
    // not matter, the order of entries does.
    EXPECT_EQ(quorzy, json::parse(R"([
        {"name": "player2", "username": "player2", "highest_score_quorzy": 80},
        {"name": "player0", "username": "player0", "highest_score_quorzy": 30},
        {"name": "player1", "username": "player1", "highest_score_quorzy": 30}])"));
}

} // namespace
} // namespace quorzy::backend::test
