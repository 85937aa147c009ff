// The real main menu's leaderboard panel against a loopback server with canned board replies: what rows
// each reply builds (ranks, badges, ties, bad entries), the own-rank line, the ticker lines it feeds and
// the scroll to the player's row.
#include "menu/LeaderBoard.h"
#include "engine/ui/UIScrollView.h"
#include "menu/Ticker.h"
#include "tests/menu/MenuFixture.h"
#include "tests/net/RecordingServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using menu_test::MenuFixture;
using net_test::RecordingServer;
using nlohmann::json;

constexpr const char* kQuorzyPath = "/api/get_highest_score_quorzy_users/100";
constexpr const char* kMegaPath = "/api/get_highest_score_users/10";

// A row as the player sees it, so the score is text too. rankShown is separate because a rank can
// be filled in yet hidden, as for the top three of the Quorzy board.
struct Row {
    std::string badge, rank;
    bool rankShown;
    std::string name, score, username;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints rows readably on a mismatch, for
// example {ui/badge_gold 1(hidden) 'cy' 1200 'cy'}.
void PrintTo(const Row& r, std::ostream* os) {
    *os << "{" << r.badge << " " << r.rank << (r.rankShown ? "" : "(hidden)") << " '" << r.name << "' " << r.score
        << " '" << r.username << "'}";
}

std::vector<Row> rowsOf(MenuFixture& m, const std::string& content) {
    std::vector<Row> rows;
    // Reads the row by child position: 0 is the badge with the rank text as its first child, 2 the
    // name, 5 the score, 6 the username. A template with its children reordered breaks this, and
    // also the mark at 7 read further down.
    for (const engine::Object* row : m.engine().world().find(content)->children()) {
        const auto& c = row->children();
        const engine::Object* rank = c[0]->children()[0];
        const auto text = [](const engine::Object* o) { return o->getComponent<engine::UIText>()->text; };
        rows.push_back({c[0]->getComponent<engine::UIImage>()->sprite, text(rank), rank->activeSelf(), text(c[2]),
                        text(c[5]), text(c[6])});
    }
    return rows;
}

// A logged-in player "mia" on the menu, the leaderboard opened once (which starts its refresh), the answers
// in, and the panel shown again so it looks for the player's row among the new rows.
std::unique_ptr<MenuFixture> openBoards(RecordingServer& server, const std::string& quorzy,
                                        const std::string& mega = "[]", const std::string& verifiedQuorzy = "[]") {
    server.reply({200, "[]"});
    server.replyAt(std::string(kQuorzyPath) + "?verified=1", {200, verifiedQuorzy});
    server.replyAt("/api/game/auth", {200, R"({"success":true})"});
    server.replyAt(kQuorzyPath, {200, quorzy});
    server.replyAt(kMegaPath, {200, mega});
    auto m = menu_test::loggedInAtTheBoards(server.url("/"), "mia");
    m->frames(2);
    m->click("LeaderBoardCloseButton");
    m->click("LeaderBoardButton");
    m->frames(2);
    return m;
}

// Uses one string for both name and username; the own-rank scan goes by the username, as the
// long-named entry in the table below shows.
json entry(const std::string& name, int score) {
    return {{"name", name}, {"username", name}, {"highest_score_quorzy", score}};
}

TEST(LeaderBoard, EachReplyBuildsItsRowsInRankOrderWithTheOwnRankLine) {
    // Comes back as 23 letters and an ellipsis, 24 characters in all, though the ellipsis takes
    // three bytes in UTF-8.
    const std::string longName(300, 'w');
    const struct {
        const char* name;
        // A bad element keeps its place: "just text" still yields row 4, with empty fields, so the
        // entry after it is ranked 5.
        json reply;
        std::vector<Row> rows;
        // For an absent player the line is left on the last row, so it shows that row's rank and
        // name with notFound set. "Mia" doesn't match "mia": case counts. A null ownName skips the
        // name check.
        const char *ownRank, *ownName; // the own-rank line after the scan
        bool notFound;                 // the "not among them" line shown
    } cases[] = {
        {"the player fourth, a tie kept in the reply's order",
         json{entry("cy", 1200), entry("ann", 900), entry("bo", 900), entry("mia", 500), entry("dee", 300)},
         {{"ui/badge_gold", "1", false, "cy", "1200", "cy"},
          {"ui/badge_bronze", "2", false, "ann", "900", "ann"},
          {"ui/badge_silver", "3", false, "bo", "900", "bo"},
          {"ui/badge_green", "4", true, "mia", "500", "mia"},
          {"ui/badge_green", "5", true, "dee", "300", "dee"}},
         "4",
         "mia",
         false},
        {"the player first",
         json{entry("mia", 70), entry("bo", 60)},
         {{"ui/badge_gold", "1", false, "mia", "70", "mia"}, {"ui/badge_bronze", "2", false, "bo", "60", "bo"}},
         "1",
         "mia",
         false},
        {"the player absent: the line shows the last row",
         json{entry("ann", 9), entry("Mia", 8)},
         {{"ui/badge_gold", "1", false, "ann", "9", "ann"}, {"ui/badge_bronze", "2", false, "Mia", "8", "Mia"}},
         "2",
         "Mia",
         true},
        {"bad entries are shown as text, cleaned and cut",
         json{{{"name", 123}, {"username", nullptr}, {"highest_score_quorzy", "12<b>"}},
              {{"highest_score_quorzy", 4.5}},
              {{"name", "a\x07\n<color=red>b"}, {"username", true}, {"highest_score_quorzy", json::array({1})}},
              "just text",
              {{"name", longName}, {"username", "mia"}, {"highest_score_quorzy", 99999999999999LL}}},
         {{"ui/badge_gold", "1", false, "123", "12<b>", "null"},
          {"ui/badge_bronze", "2", false, "", "4.5", ""},
          {"ui/badge_silver", "3", false, "a<color=red>b", "", "True"},
          {"ui/badge_green", "4", true, "", "", ""},
          {"ui/badge_green", "5", true, std::string(23, 'w') + "\xE2\x80\xA6", "99999999999\xE2\x80\xA6", "mia"}},
         "5",
         nullptr,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingServer server;
        auto m = openBoards(server, c.reply.dump());
        EXPECT_EQ(c.rows, rowsOf(*m, "QuorzyContent"));
        EXPECT_EQ(c.ownRank, m->text("OwnRankNo"));
        if (c.ownName) {
            EXPECT_EQ(c.ownName, m->text("OwnRankName"));
        }
        EXPECT_EQ(c.notFound, m->shown("EntryNotFound"));
    }
}

TEST(LeaderBoard, ABodyThatIsNoArrayOrEmptyShowsAnEmptyBoard) {
    // One body is served to both boards: an empty array, nothing at all, an object, HTML, an array
    // cut off midway and a bare number.
    for (const char* body : {"[]", "", R"({"message":"nope"})", "<html>oops", "[{\"name\":", "42"}) {
        SCOPED_TRACE(body);
        RecordingServer server;
        auto m = openBoards(server, body, body);
        EXPECT_TRUE(rowsOf(*m, "QuorzyContent").empty());
        EXPECT_TRUE(rowsOf(*m, "MegaContent").empty());
        EXPECT_EQ("", m->text("OwnRankNo"));
        // The scan for the player still runs over the empty list and reports that it found no
        // entry.
        EXPECT_TRUE(m->logged("Player entry not found!"));
    }
}

TEST(LeaderBoard, AHundredThousandEntriesWithinTheReplyCapBuildTheFirstHundredRows) {
    // An entry takes about 38 bytes, so 100,000 of them come to some 3.8 million, below the 4 MiB
    // checked next. That way the row limit is tested and not the size cap.
    std::string reply = "[";
    // The first name holds what ends an element or the array, inside its string.
    for (int i = 0; i < 100'000; ++i)
        reply += std::string(i ? "," : "") + R"({"name":")" + (i ? "n" : R"(a,]}\"[{b)") +
                 R"(","highest_score_quorzy":)" + std::to_string(i % 10) + "}";
    reply += "]";
    ASSERT_LT(reply.size(), 4u * 1024 * 1024);
    RecordingServer server;
    auto m = openBoards(server, reply);
    const std::vector<Row> rows = rowsOf(*m, "QuorzyContent");
    ASSERT_EQ(100u, rows.size());
    // The escaped quote must not end the string early, or the brackets after it would be taken for
    // structure.
    EXPECT_EQ("a,]}\"[{b", rows.front().name);
    // Row 100 is entry 99, whose score is 99 % 10 = 9; it has no username, hence the empty last
    // field.
    EXPECT_EQ((Row{"ui/badge_green", "100", true, "n", "9", ""}), rows.back());
    EXPECT_TRUE(m->logContains("(" + std::to_string(reply.size()) + " bytes)"))
        << "the log keeps only the reply's start";
}

TEST(LeaderBoard, TheMegaBoardKeepsTheTemplatesRankTextForTheTopThree) {
    json mega = json::array();
    // These entries carry highest_score and no username, so the username column stays empty.
    for (int i = 0; i < 5; ++i) mega.push_back({{"name", "p" + std::to_string(i)}, {"highest_score", 100 - i}});
    RecordingServer server;
    auto m = openBoards(server, "[]", mega.dump());
    const std::vector<Row> rows = rowsOf(*m, "MegaContent");
    ASSERT_EQ(5u, rows.size());
    const std::vector<Row> expected{{"ui/badge_gold", "", true, "p0", "100", ""},
                                    {"ui/badge_bronze", "", true, "p1", "99", ""},
                                    {"ui/badge_silver", "", true, "p2", "98", ""},
                                    {"ui/badge_green", "4", true, "p3", "97", ""},
                                    {"ui/badge_green", "5", true, "p4", "96", ""}};
    EXPECT_EQ(expected, rows);
}

TEST(LeaderBoard, RowsOfVerifiedEntriesShowTheMark) {
    RecordingServer server;
    // "bo" is verified at an older score only: the row's score is not the verified one.
    auto m = openBoards(server, json{entry("cy", 1200), entry("bo", 900), entry("mia", 500)}.dump(), "[]",
                        json{entry("cy", 1200), entry("bo", 800), entry("mia", 500)}.dump());
    std::vector<std::string> marked;
    // cy at 1200 and mia at 500 appear in both lists with the same score, so their mark, child 7,
    // is active.
    for (const engine::Object* row : m->engine().world().find("QuorzyContent")->children())
        if (row->children()[7]->activeSelf())
            marked.push_back(row->children()[2]->getComponent<engine::UIText>()->text);
    EXPECT_EQ((std::vector<std::string>{"cy", "mia"}), marked);
    bool askedVerified = false;
    for (const auto& seen : server.seen())
        askedVerified = askedVerified || seen.target == std::string(kQuorzyPath) + "?verified=1";
    EXPECT_TRUE(askedVerified);
}

TEST(LeaderBoard, TheTopTenReachTheTickerAndTheListScrollsToThePlayer) {
    json quorzy = json::array();
    // Scores fall from 999 to 985, so entry i has rank i and the player is 12th.
    for (int i = 1; i <= 15; ++i) quorzy.push_back(entry(i == 12 ? "mia" : "p/" + std::to_string(i), 1000 - i));
    RecordingServer server;
    auto m = openBoards(server, quorzy.dump());
    EXPECT_EQ(15u, rowsOf(*m, "QuorzyContent").size());
    const auto& lines = quorzy::Ticker::Instance->fillerItems;
    // The literal is split after \x95 because a hex escape takes in every hex digit that follows,
    // and the "1" would join it. The name's slash has become U+2215, which looks alike.
    EXPECT_EQ("1/ p\xE2\x88\x95"
              "1/ 999",
              lines[0]); // a slash in a name must not split the ticker's line
    EXPECT_EQ("10/ p\xE2\x88\x95"
              "10/ 990",
              lines[9]);
    // The index is the rank less one, so 10 is the first line past the top ten; "//" is a line
    // whose three parts are empty.
    EXPECT_EQ("//", lines[10]) << "ranks past ten leave the ticker's other lines";

    auto* view = m->engine().world().find("QuorzyScrollView")->getComponent<engine::UIScrollView>();
    const float before = view->verticalNormalizedPosition();
    // Position 1 is the top and 0 the bottom. One second in, the scroll is still moving; after 2.1
    // s in all it has arrived.
    m->wait(1);
    const float midway = view->verticalNormalizedPosition();
    m->wait(1.1);
    // About 0.22 is expected: 440 / 564 is 0.78, taken from 1.
    const float end = view->verticalNormalizedPosition();
    EXPECT_LT(end, midway);
    EXPECT_LT(midway, before);
    EXPECT_GT(end, 0.0f) << "rank 12 of 15 is not the last row";
    // The 12th row's top (11 rows of 40 down) against the furthest a row's top can lie (a list of 15 rows
    // of 40, less one row's height of 36): the last row then ends fully in view.
    EXPECT_NEAR(1.0f - 440.0f / 564.0f, end, 1e-4f);

    SCOPED_TRACE("a second refresh leaves one set of rows");
    // Runs the refresh again on the same content: rows not cleared first would add up to 30.
    m->menu().startSequence(quorzy::LeaderBoard::Instance->leaderboard(m->menu())); // as after a login
    m->wait(2.1);
    ASSERT_TRUE(m->settle());
    m->frames(2);
    EXPECT_EQ(15u, rowsOf(*m, "QuorzyContent").size());
}

} // namespace
