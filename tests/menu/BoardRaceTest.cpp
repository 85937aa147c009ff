// Racing a board's verified run: a row of the real leaderboard panel fetches its player's run from a
// loopback server; a run that decodes becomes the ghost of the level it starts, and a missing, damaged or
// foreign-version run leaves a line on the panel and the menu where it was.
#include "menu/BoardRace.h"
#include "app/SoloGhost.h"
#include "engine/render/Render.h"
#include "game/ghost/GhostFlyer.h"
#include "replay/PendingRace.h"
#include "replay/RunRecorder.h"
#include "tests/menu/MenuFixture.h"
#include "tests/net/RecordingServer.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using menu_test::MenuFixture;
using net_test::RecordingServer;

constexpr const char* kBobsRun = "/api/run-records/mega/bob";

// A real MEGA run flown by character 3, as the game recorded it.
std::string recordedMegaRun() {
    testing_support::TempDir dir;
    const auto run = testing_support::runGame(
        dir, {"--pref", "mode=megamode", "--pref", "Character=3", "--seconds", "4"}, "every 0.5 tap from 1\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::ifstream in(dir.path() / "runs" / "run-000001.qzr", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A logged-in player on the menu with the boards loaded: "bob" on the MEGA board, whose run the server
// answers with `run`.
std::unique_ptr<MenuFixture> boardsWithBobsRun(RecordingServer& server, net_test::CannedReply run) {
    server.reply({200, "[]"});
    server.replyAt("/api/game/auth", {200, R"({"success":true})"});
    server.replyAt("/api/get_highest_score_users/10", {200, R"([{"name":"bob","highest_score":900}])"});
    server.replyAt(kBobsRun, std::move(run));
    return menu_test::loggedInAtTheBoards(server.url("/"));
}

// Chooses bob's row and lets the download come in.
void raceBob(MenuFixture& m) {
    const engine::Object* mega = m.engine().world().find("MegaContent");
    ASSERT_TRUE(mega && mega->children().size() == 1);
    mega->children()[0]->getComponent<engine::UIButton>()->press();
    EXPECT_TRUE(m.settle());
}

TEST(BoardRace, ADownloadedRunBecomesTheGhostOfTheLevelItStarts) {
    const std::string bytes = recordedMegaRun();
    RecordingServer server;
    auto m = boardsWithBobsRun(server, {200, bytes, "application/octet-stream"});
    testing_support::TempDir runs;
    quorzy::replay::RunRecorder recorder(m->engine(), {.build = "test", .window = false, .levels = {1}},
                                         [](quorzy::replay::RunRecord) {});
    quorzy::app::SoloGhost ghost(m->engine(), recorder, runs.path());

    raceBob(*m);
    EXPECT_EQ(m->engine().scenes().activeName(), "1-Level");
    EXPECT_EQ(m->prefs().getString("mode"), "megamode");
    for (int i = 0; i < 30; ++i) {
        ghost.beforeFrame(1.0 / 60);
        m->frames(1);
    }
    const auto* flyer = m->engine().world().findComponent<quorzy::GhostFlyer>();
    ASSERT_TRUE(flyer) << "no ghost in the level";
    EXPECT_EQ(flyer->sprite->sprite, "characters/character3") << "the ghost is bob's run, not the player's";
    EXPECT_EQ(flyer->framesAlive(), 30u);
    EXPECT_FALSE(m->engine().world().findComponent<quorzy::replay::PendingRace>()) << "the chosen run was taken";
}

TEST(BoardRace, ARunThatIsMissingDamagedOrOfAnotherVersionIsRefusedOnTheMenu) {
    const std::string good = recordedMegaRun();
    std::string damaged = good, foreign = good;
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x20);
    foreign[4] = 9; // the version, just after the magic
    const struct {
        const char* name;
        net_test::CannedReply reply;
        const char* message;
    } cases[] = {
        {"no verified run",
         {404, R"({"success":false,"msg":"No verified run"})"},
         "Can't race bob's run: No verified run"},
        {"a damaged body",
         {200, damaged, "application/octet-stream"},
         "Can't race bob's run: run record: checksum mismatch"},
        {"another version",
         {200, foreign, "application/octet-stream"},
         "Can't race bob's run: run record: version 9 (this build reads 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingServer server;
        auto m = boardsWithBobsRun(server, c.reply);
        raceBob(*m);
        m->frames(2);
        EXPECT_EQ(m->text("RaceMessage"), c.message);
        EXPECT_EQ(m->engine().scenes().activeName(), "MainMenu");
        EXPECT_FALSE(m->engine().world().findComponent<quorzy::replay::PendingRace>());
        const auto seen = server.seen();
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const auto& s) { return s.target == kBobsRun; }));
    }
}

} // namespace
