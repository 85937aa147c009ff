// Several real games on one machine: quorzy-sessiond on loopback and headless games that go through the
// lobby, the waiting room and the multiplayer level, driven by scripted clicks, typing and taps.
#include "tests/multiplayer/GameProcess.h"
#include "tests/netlayer/SessiondProcess.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

using testing_support::GameProcess;
using testing_support::GameSettings;
using testing_support::SessiondProcess;

bool logged(const GameProcess& game, const std::string& line) {
    const auto log = game.log();
    return std::find(log.begin(), log.end(), line) != log.end();
}

std::string lobbyScript(const std::string& mode, const std::string& action, const std::string& room) {
    const std::string field = action == "create" ? "CreateRoomInput" : "JoinRoomInput";
    const std::string button = action == "create" ? "CreateRoomButton" : "JoinRoomButton";
    return "at 1 click MultiplayerButton\n"
           "at 1.5 click " +
           mode +
           "Button\n"
           "at 2 type " +
           field + " " + room +
           "\n"
           "at 2.5 click " +
           button + "\n";
}

// The host's room exists once its own player has joined; a client started before that would miss it.
std::unique_ptr<GameProcess> startHost(const SessiondProcess& server, const GameSettings& settings) {
    auto host = std::make_unique<GameProcess>(server.port(), settings);
    EXPECT_TRUE(
        testing_support::waitFor([&] { return host->output().find("OnPlayerJoined") != std::string::npos; }, 15))
        << host->output();
    return host;
}

int scoreAt(const nlohmann::json& snapshots, double time) {
    for (const auto& s : snapshots)
        if (s.value("time", 0.0) >= time) return s.value("multiplayerScore", 0);
    return -1;
}

int bestScore(const nlohmann::json& snapshots) {
    int best = 0;
    for (const auto& s : snapshots) best = std::max(best, s.value("multiplayerScore", 0));
    return best;
}

// The names on a Challenge results panel.
std::set<std::string> results(const nlohmann::json& dump) {
    std::set<std::string> names;
    for (int id = 0; id < 5; ++id)
        if (const auto* row = testing_support::findObject(dump, "ResultName" + std::to_string(id)))
            if (const std::string name = row->value("text", ""); !name.empty()) names.insert(name);
    return names;
}

// Companion: the host flies on (invincible) while the partner crashes; the partner comes back 10 s later,
// both show the higher score, and the host quitting sends the partner back to the menu.
TEST(MultiplayerGames, CompanionPartnerRespawnsSharesTheScoreAndGoesHomeWhenTheHostLeaves) {
    SessiondProcess server;
    auto host = startHost(server, {.user = "ann",
                                   .character = 1,
                                   .script = lobbyScript("Companion", "create", "duo") +
                                             "at 9 click PlayButton\nevery 0.4 tap from 11 until 30\n",
                                   .seconds = 30,
                                   .invincible = true,
                                   .snapshots = true});
    GameProcess partner(server.port(), {.user = "bob",
                                        .character = 2,
                                        .script = lobbyScript("Companion", "join", "duo") + "at 14 tap\n",
                                        .seconds = 36,
                                        .snapshots = true});
    ASSERT_EQ(host->finish(), 0) << host->output();
    ASSERT_EQ(partner.finish(), 0) << partner.output();

    EXPECT_TRUE(logged(*host, "2 players can join this session "));
    EXPECT_TRUE(logged(*host, " Host is spawned"));
    EXPECT_TRUE(logged(*host, "AAAA1"));
    EXPECT_TRUE(logged(partner, "2 is the index number we get"));
    // Dead with the partner alive: back at the next check, never "All Died".
    EXPECT_TRUE(logged(partner, " someone is alive")) << partner.output();
    EXPECT_FALSE(logged(partner, "All Died"));
    // The partner, crashed early, shows the points the host keeps scoring.
    const int hostScore = scoreAt(host->snapshots(), 20);
    EXPECT_GT(hostScore, 0);
    EXPECT_GE(bestScore(partner.snapshots()), hostScore) << partner.output();
    EXPECT_LE(bestScore(partner.snapshots()), bestScore(host->snapshots()));
    // On the host's screen the partner's shadow goes with its death and comes back with its return.
    std::string shadow;
    for (const auto& snapshot : host->snapshots()) {
        const char seen = testing_support::findObject(snapshot, "Shadow1") ? '+' : '-';
        if (shadow.empty() || shadow.back() != seen) shadow += seen;
    }
    EXPECT_NE(shadow.find("+-+"), std::string::npos) << shadow;
    // The host's leaving ends the session: the partner is on the main menu at the end.
    EXPECT_TRUE(logged(partner, "OnShutdown"));
    EXPECT_EQ(partner.dump()["scene"]["buildIndex"], 0);
}

// Companion with both down at the first check: nobody comes back, Home unlocks and says so.
TEST(MultiplayerGames, CompanionWithBothCrashedEndsWithHomeUnlocked) {
    SessiondProcess server;
    auto host =
        startHost(server, {.user = "ann",
                           .script = lobbyScript("Companion", "create", "down") + "at 9 click PlayButton\nat 11 tap\n",
                           .seconds = 32});
    // A 500-byte name makes the final score too large to send; the game goes on without it.
    GameProcess partner(server.port(), {.user = std::string(500, 'b'),
                                        .script = lobbyScript("Companion", "join", "down") + "at 14 tap\n",
                                        .seconds = 28});
    ASSERT_EQ(partner.finish(), 0) << partner.output();
    ASSERT_EQ(host->finish(), 0) << host->output();
    for (const GameProcess* game : {host.get(), &partner}) {
        SCOPED_TRACE(game->output().substr(0, 2000));
        const auto log = game->log();
        EXPECT_EQ(std::count(log.begin(), log.end(), "All Died"), 1);
        EXPECT_FALSE(logged(*game, " someone is alive"));
        const auto* text = testing_support::findObject(game->dump(), "RespawnText");
        const auto* home = testing_support::findObject(game->dump(), "CompanionHomeButton");
        ASSERT_NE(text, nullptr);
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(text->value("text", ""), " You both are dead ");
        EXPECT_TRUE(home->value("interactable", false));
    }
    const auto oversized = [](const std::string& line) { return line.find("is over the limit") != std::string::npos; };
    const auto partnerLog = partner.log();
    EXPECT_TRUE(std::any_of(partnerLog.begin(), partnerLog.end(), oversized));
}

// Challenge: five players, each crashes after a while; every one of them ends up with the results of
// all five and an unlocked Home button.
TEST(MultiplayerGames, ChallengeShowsEveryonesResultsAndUnlocksHomeWhenAllHaveCrashed) {
    SessiondProcess server;
    const std::vector<std::string> users{"ann", "bob", "cyd", "dee", "eve"};
    const auto flight = [](std::size_t k) {
        return "every 0.4 tap from 15 until " + std::to_string(16 + 2 * k) + "\n";
    };
    std::vector<std::unique_ptr<GameProcess>> games;
    games.push_back(startHost(server, {.user = users[0],
                                       .script = lobbyScript("Challenge", "create", "five") +
                                                 "at 8 click PlayButton\nat 12 click PlayButton\n" + flight(0),
                                       .seconds = 34,
                                       .snapshots = true}));
    for (std::size_t k = 1; k < users.size(); ++k)
        games.push_back(std::make_unique<GameProcess>(
            server.port(), GameSettings{.user = users[k],
                                        .character = static_cast<int>(k % 4),
                                        .script = lobbyScript("Challenge", "join", "five") + flight(k),
                                        .seconds = 30,
                                        .snapshots = true}));
    for (auto it = games.rbegin(); it != games.rend(); ++it) ASSERT_EQ((*it)->finish(), 0) << (*it)->output();

    EXPECT_TRUE(logged(*games[0], "5 players can join this session "));
    const std::set<std::string> everyone(users.begin(), users.end());
    int lockedWhileOthersFlew = 0;
    for (const auto& game : games) {
        SCOPED_TRACE(game->output().substr(0, 2000));
        EXPECT_EQ(game->dump()["scene"]["buildIndex"], 3);
        EXPECT_EQ(results(game->dump()), everyone);
        const auto* home = testing_support::findObject(game->dump(), "ChallengeHomeButton");
        ASSERT_NE(home, nullptr);
        EXPECT_TRUE(home->value("interactable", false));
        // Once dead, a player's lines only grow, and Home stays locked until all five are in.
        std::set<std::string> before;
        for (const auto& snapshot : game->snapshots()) {
            const auto* button = testing_support::findObject(snapshot, "ChallengeHomeButton");
            if (!button) continue;
            const std::set<std::string> now = results(snapshot);
            EXPECT_TRUE(std::includes(now.begin(), now.end(), before.begin(), before.end()));
            EXPECT_EQ(button->value("interactable", false), now == everyone);
            if (now != everyone) ++lockedWhileOthersFlew;
            before = now;
        }
    }
    EXPECT_GT(lockedWhileOthersFlew, 0); // somebody died while others still flew
}

// A host killed mid-game leaves no goodbye: the room server notices the silence and the partner is sent
// back to the menu all the same.
TEST(MultiplayerGames, APartnerGoesBackToTheMenuWhenTheHostIsKilledMidGame) {
    SessiondProcess server;
    auto host = startHost(server, {.user = "ann",
                                   .script = lobbyScript("Companion", "create", "gone") +
                                             "at 7 click PlayButton\nevery 0.4 tap from 8 until 40\n",
                                   .seconds = 40,
                                   .invincible = true});
    GameProcess partner(server.port(),
                        {.user = "bob",
                         .script = lobbyScript("Companion", "join", "gone") + "every 0.4 tap from 8 until 30\n",
                         .seconds = 30,
                         .invincible = true});
    ASSERT_TRUE(testing_support::waitFor([&] { return host->output().find("AAAA1") != std::string::npos; }, 15));
    ASSERT_TRUE(testing_support::waitFor([&] { return partner.output().find(" Done ") != std::string::npos; }, 20))
        << partner.output();
    host->killNow();
    ASSERT_EQ(partner.finish(), 0) << partner.output();
    EXPECT_TRUE(logged(partner, "OnShutdown")) << partner.output();
    EXPECT_EQ(partner.dump()["scene"]["buildIndex"], 0);
}

// A partner killed mid-game leaves the host alone in the level: its check after a crash finds nobody to
// wait for, so there is neither a respawn nor "All Died".
TEST(MultiplayerGames, AHostWhosePartnerWasKilledFlysOnAlone) {
    SessiondProcess server;
    auto host =
        startHost(server, {.user = "ann",
                           .script = lobbyScript("Companion", "create", "solo") + "at 7 click PlayButton\nat 14 tap\n",
                           .seconds = 30});
    GameProcess partner(server.port(),
                        {.user = "bob", .script = lobbyScript("Companion", "join", "solo"), .seconds = 30});
    ASSERT_TRUE(testing_support::waitFor([&] { return partner.output().find(" Done ") != std::string::npos; }, 20))
        << partner.output();
    partner.killNow();
    ASSERT_EQ(host->finish(), 0) << host->output();
    EXPECT_EQ(host->dump()["scene"]["buildIndex"], 3);
    EXPECT_TRUE(logged(*host, "OnPlayerLeft"));
    EXPECT_TRUE(logged(*host, "1 is in sessionn ")) << host->output().substr(0, 3000);
    EXPECT_FALSE(logged(*host, " someone is alive"));
    EXPECT_FALSE(logged(*host, "All Died"));
}

// The same room name in the other mode is another session: the join finds nothing, the failure is logged
// and the game is back on the menu, where a new start (with a fresh runner) opens a room of its own.
TEST(MultiplayerGames, JoiningARoomOfTheOtherModeFindsNoSessionAndALaterStartWorks) {
    SessiondProcess server;
    // Alone in a Companion room, the host's Play does nothing.
    auto host = startHost(
        server,
        {.user = "ann", .script = lobbyScript("Companion", "create", "ab") + "at 6 click PlayButton\n", .seconds = 12});
    // "a" is too short a room name: the first press starts nothing; the second, on "ab", looks for abChallenge.
    GameProcess other(server.port(),
                      {.user = "bob",
                       .script = lobbyScript("Challenge", "join", "a") + "at 3 type JoinRoomInput b\n"
                                                                         "at 3.5 click JoinRoomButton\n"
                                                                         "at 6 click MultiplayerButton\n"
                                                                         "at 6.5 click ChallengeButton\n"
                                                                         "at 7 type CreateRoomInput cd\n"
                                                                         "at 7.5 click CreateRoomButton\n",
                       .seconds = 10});
    ASSERT_EQ(other.finish(), 0) << other.output();
    ASSERT_EQ(host->finish(), 0) << host->output();
    const auto log = other.log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "-----Client----"), 1);
    EXPECT_FALSE(logged(other, "Click: no active button named 'JoinRoomButton'")); // the panel stayed open
    EXPECT_TRUE(logged(other, "Failed to start: SessionNotFound")) << other.output();
    EXPECT_TRUE(logged(other, "OnShutdown"));
    EXPECT_TRUE(logged(other, "-----Host----"));
    EXPECT_TRUE(logged(other, " Host is spawned"));
    EXPECT_EQ(other.dump()["scene"]["buildIndex"], 2);
    EXPECT_EQ(host->dump()["scene"]["buildIndex"], 2);
    EXPECT_FALSE(logged(*host, "Click: no active button named 'PlayButton'"));
}

} // namespace
