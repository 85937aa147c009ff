// Hits, deaths and the one continue per run, on the real level.
#include "tests/game/ArmedLevel.h"
#include "tests/net/RecordingServer.h"
#include "tests/support/GameRun.h"

#include "engine/backend/curl/CurlWebClient.h"
#include "engine/ui/UI.h"
#include "net/ServerURL.h"

#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "game/GameStateManager.h"
#include "game/ZerazuScript.h"
#include "game/boss/BossScript.h"
#include "names/Tags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using quorzy::GameState;
using quorzy::GameStateManager;
using quorzy::ZerazuScript;

// The level, one tap in, flying.
struct PlayingLevel : level_fixture::Level {
    // The base class has loaded the level by the time this body runs, so a single frame with the
    // pointer pressed is enough to go from Intro to Playing. Tests that must act before the first
    // tap use level_fixture::Level directly.
    PlayingLevel() {
        engine::InputFrame tap;
        tap.pointerPressed = true;
        e.frame(tap);
    }

    // Puts a hazard right on the avatar and lets physics find it.
    void touch(const std::string& name, const std::string& tag, bool trigger) {
        // Name and tag are passed separately because both decide the outcome: EnemyBullet and
        // HelperBullet share the tag "bullet", yet only the first costs a heart.
        engine::Object& hazard = e.world().create(name);
        hazard.tag = tag;
        auto& box = hazard.addComponent<engine::BoxCollider>();
        box.size = {0.4f, 0.4f};
        box.isTrigger = trigger;
        // The position is read at the moment of the call because the avatar keeps flying forward
        // between touches; a spot remembered from an earlier touch would lie behind it.
        hazard.setPosition(avatar->object().position());
        // Callers check health and state right after this returns, so the contact has to be found
        // and handled within these three frames.
        e.frames(3);
    }
};

// Every row starts from five hearts. An unshielded enemy bullet leaves 5 - 1 = 4, while an
// unshielded enemy takes all five at once, whether it arrives as a trigger or as a solid collider.
TEST(Hits, EachHazardCostsAHeartOrKills) {
    const struct {
        const char* name;
        const char* tag;
        bool trigger;
        bool shield;
        int health;
        bool dead;
    } cases[] = {
        {"EnemyBullet", "bullet", false, false, 4, false},
        {"HelperBullet", "bullet", false, false, 5, false}, // the helper's own shots never hurt
        {"EnemyBullet", "bullet", false, true, 5, false},
        {"SpaceEnemy", "Enemy", true, false, 0, true}, // an enemy kills whatever the hearts
        {"SpaceEnemy", "Enemy", false, false, 0, true},
        {"SpaceEnemy", "Enemy", true, true, 5, false}, // a shield stops it
        {"SpaceEnemy", "Enemy", false, true, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.trigger ? " trigger" : " collision") + (c.shield ? " shielded" : ""));
        // A new level for each row keeps damage from adding up across rows. GameState is static
        // and outlives the level, so the assertion below first proves that this row really starts
        // in Playing.
        PlayingLevel level;
        ASSERT_EQ(GameStateManager::GameState, GameState::Playing);
        // The shield has to be up before touch(), which already runs the frames in which the hit
        // lands.
        level.avatar->isShield = c.shield;
        level.touch(c.name, c.tag, c.trigger);
        EXPECT_EQ(level.avatar->Health, c.health);
        EXPECT_EQ(level.avatar->Death, c.dead);
        EXPECT_EQ(GameStateManager::GameState, c.dead ? GameState::Dead : GameState::Playing);
        EXPECT_EQ(level.e.world().find("DeathGUI") != nullptr, c.dead);
    }
}

// After each bullet the row shows the hearts left in white and the lost ones in grey.
TEST(Hits, TheHeartRowGreysOneHeartPerBullet) {
    PlayingLevel level;
    const auto& row = level.avatar->heartsParent->children();
    // The loop stops at four hits because a fifth would take the last heart and end the attempt.
    for (int hits = 1; hits <= 4; ++hits) {
        SCOPED_TRACE(hits);
        level.touch("EnemyBullet", "bullet", false);
        for (int i = 0; i < 5; ++i) {
            const engine::Color c = row[static_cast<std::size_t>(i)]->getComponent<engine::UIImage>()->color;
            // Hearts go grey from the high index down. After two hits, 5 - 2 = 3, so hearts 0 to 2
            // are expected at 1.0 and hearts 3 and 4 at 0.39. The red channel alone is enough to
            // tell white from grey.
            EXPECT_FLOAT_EQ(c.r, i < 5 - hits ? 1.0f : 0.39f) << "heart " << i;
        }
    }
}

TEST(Hits, AGoldenHeartTakesTheHitButTheWeaponStillFallsBack) {
    // The plain level is used instead of PlayingLevel because the boosters have to be chosen while
    // the booster panel is still open, before the first tap.
    level_fixture::Level level({}, "play&earn", 1, {{"totalpeanuts", "200"}});
    for (const char* booster : {"BoosterGoldenHeart", "BoosterWeapon"})
        level.e.world().find(booster)->getComponent<engine::UIButton>()->press();
    // In play&earn the open panel holds the avatar in Intro, so it has to be closed before the tap
    // can start the run.
    level.avatar->CloseBoosterPanel();
    engine::InputFrame tap;
    tap.pointerPressed = true;
    level.e.frame(tap);
    ASSERT_EQ(level.avatar->numberOfBullets, 2);
    engine::Object& bullet = level.e.world().create("EnemyBullet");
    bullet.tag = quorzy::tags::kBullet;
    bullet.addComponent<engine::CircleCollider>().radius = 0.1f;
    bullet.setPosition(level.avatar->object().position());
    level.e.frames(3);
    // One bullet has two separate effects here: the golden heart is used up in place of a normal
    // one, so health stays at 5, and the weapon still drops from two bullets to one, which leaves
    // only bullets[0] active.
    EXPECT_EQ(level.avatar->Health, 5);
    EXPECT_FALSE(level.avatar->hasGoldenHeart());
    EXPECT_EQ(level.avatar->numberOfBullets, 1);
    EXPECT_TRUE(level.avatar->bullets[0]->activeSelf());
    EXPECT_FALSE(level.avatar->bullets[1]->activeSelf());
}

TEST(Hits, TheLastHeartEndsTheAttemptAndNothingHurtsBeforeTheFirstTap) {
    {
        // The inner block ends this level before the next one is built, because GameState and
        // ZerazuScript::instance are shared by all levels in the process.
        PlayingLevel level;
        for (int i = 0; i < 5; ++i) level.touch("EnemyBullet", "bullet", false);
        EXPECT_EQ(level.avatar->Health, 0);
        EXPECT_TRUE(level.avatar->Death);
        EXPECT_EQ(GameStateManager::GameState, GameState::Dead);
        EXPECT_NE(level.e.world().find("Destroyed"), nullptr) << "the wreck is shown";
        EXPECT_EQ(level.e.world().find("Body"), nullptr) << "the character is hidden";
    }

    // No tap is given to this level, so it stays in Intro. The same kind of trigger enemy kills at
    // once in Playing, which makes the missing contact the only difference under test.
    level_fixture::Level level;
    testing_support::HeadlessEngine& intro = level.e;
    ZerazuScript* waiting = level.avatar;
    engine::Object& enemy = intro.world().create("SpaceEnemy");
    enemy.tag = quorzy::tags::kEnemy;
    enemy.addComponent<engine::BoxCollider>().isTrigger = true;
    enemy.setPosition(waiting->object().position());
    intro.frames(3);
    EXPECT_FALSE(waiting->Death) << "no contacts in Intro";
}

// The constructor's tap is the only one, so gravity brings the avatar down. The shield that stops
// an enemy in the table above makes no difference to the floor.
TEST(Hits, TheFloorKillsEvenThroughAShield) {
    PlayingLevel level;
    level.avatar->isShield = true;
    level.e.frames(240); // four seconds without a tap
    EXPECT_TRUE(level.avatar->Death);
    EXPECT_EQ(GameStateManager::GameState, GameState::Dead);
}

using testing_support::findObject;
using testing_support::runGame;

TEST(Continue, OncePerRunWithTwoHeartsAndRestartKeepsItUsed) {
    // All four runs share this directory, so preferences saved by one run are read by the next.
    // That is how the used continue carries over, and why the order of the runs matters.
    testing_support::TempDir dir;
    // Fall to the floor, then continue.
    auto run = runGame(dir, {"--seconds", "5"}, "at 0.5 tap\nat 4 click ContinueButton\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.dump["gameState"], 0) << "the continue reloads the level into Intro";
    EXPECT_EQ(run.dump["prefs"]["continueoption"], "no");
    EXPECT_EQ(run.dump["avatar"]["health"], 2);

    // The next death offers no continue: the click changes nothing.
    run = runGame(dir, {"--seconds", "5"}, "at 0.5 tap\nat 4 click ContinueButton\n");
    // State 2 is Dead. Had the click been accepted, the level would have been reloaded and the
    // state would be 0, as in the first run.
    EXPECT_EQ(run.dump["gameState"], 2);
    EXPECT_NE(findObject(run.dump, "DeathGUI"), nullptr);

    // Restart from the game-over panel keeps the used continue.
    run = runGame(dir, {"--seconds", "5"}, "at 0.5 tap\nat 4 click RestartButton\n");
    EXPECT_EQ(run.dump["gameState"], 0);
    EXPECT_EQ(run.dump["prefs"]["continueoption"], "no");
    // Restarting does not give five hearts back: while continueoption is "no", a level starts with
    // two.
    EXPECT_EQ(run.dump["avatar"]["health"], 2);

    run = runGame(dir, {"--seconds", "5"}, "at 0.5 tap\nat 4 click MainMenuButton\n");
    EXPECT_EQ(run.dump["scene"]["name"], "MainMenu");
}

TEST(Continue, TheNextAttemptKeepsTheLettersCollected) {
    PlayingLevel level;
    // Both pickups are an M, and the count still reaches 2, so it counts letters taken and not
    // different ones. Running the frames inside the loop lets each letter be collected before the
    // next one appears.
    for (int i = 0; i < 2; ++i) {
        engine::Object& letter = level.e.world().create("LetterM");
        letter.tag = quorzy::tags::kPower;
        letter.addComponent<engine::CircleCollider>().isTrigger = true;
        letter.setPosition(level.avatar->object().position());
        level.e.frames(3);
    }
    ASSERT_EQ(level.avatar->MegaLetterCount, 2);
    level.touch("SpaceEnemy", "Enemy", true);
    ASSERT_TRUE(level.avatar->Death);
    level.e.world().find("ContinueButton")->getComponent<engine::UIButton>()->press();
    level.e.frames(2);
    // The reload creates a new avatar, and level.avatar still points at the old one, so from here
    // on the new one is reached through instance.
    ZerazuScript* next = ZerazuScript::instance;
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Health, 2) << "the level was loaded again";
    EXPECT_EQ(next->MegaLetterCount, 2);
    const auto& slots = next->megaTextPanel->children();
    EXPECT_TRUE(slots[0]->activeSelf());
    EXPECT_TRUE(slots[1]->activeSelf());
    EXPECT_FALSE(slots[2]->activeSelf());
}

// A boss that clears a finished word leaves the saved count behind; the continue saves the avatar's own
// count, so the next attempt does not get the word back for free.
TEST(Continue, AWordTheBossClearedStaysClearedAfterTheContinue) {
    // The seed decides which drop the boss gives. Seeds are tried in turn until one draws the drop
    // that clears the letters, and that single case is then played to the end.
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        armed_level::Level level("megamode", {}, seed);
        level.start();
        level.spawner->spawnBoss();
        level.e.frame();
        auto* boss = level.e.world().findComponent<quorzy::BossScript>();
        // The fourth letter has just been taken; the word completes at the spawner's next update.
        level.avatar->MegaLetterCount = 4;
        // The saved count is set along with the avatar's own, so that after the boss clears the
        // avatar's count the two differ: 0 on the avatar and 4 in the preferences.
        level.e->prefs().setInt("MegaCount", 4);
        boss->GetHitByGrenade(level.e.world().create("grenade"));
        if (level.avatar->MegaLetterCount != 0) continue; // this seed drew the other drop
        level.e.frame();
        // With a shield up the enemy would be stopped, and there would be no death to continue
        // from.
        level.avatar->isShield = false;
        engine::Object& enemy = level.e.world().create("SpaceEnemy");
        enemy.tag = quorzy::tags::kEnemy;
        enemy.addComponent<engine::BoxCollider>().isTrigger = true;
        enemy.setPosition(level.avatar->object().position());
        level.e.frames(3);
        ASSERT_TRUE(level.avatar->Death);
        // Emptied just before the continue, so that the list holds only what the reload itself
        // reports.
        level.missions.clear();
        level.e.world().find("ContinueButton")->getComponent<engine::UIButton>()->press();
        level.e.frames(3);
        ASSERT_NE(ZerazuScript::instance, nullptr);
        EXPECT_EQ(ZerazuScript::instance->MegaLetterCount, 0);
        EXPECT_EQ(std::count(level.missions.begin(), level.missions.end(), "Hit Mega"), 0)
            << "no word completed by the reload";
        return;
    }
    // Without this, the test would pass with nothing checked if none of the ten seeds drew the
    // drop.
    FAIL() << "no seed drew the clearing drop";
}

// At death, after a connectivity check against a real server, MEGA mode posts its score to the MEGA
// board, Play & Earn to the Quorzy board, and free play posts none; the balance goes up in every mode.
TEST(Death, TheScoreIsPostedToTheBoardOfTheMode) {
    const struct {
        const char* mode;
        const char* member; // empty: no score posted
    } cases[] = {{"megamode", "highest_score"}, {"play&earn", "highest_score_quorzy"}, {"freemode", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        net_test::RecordingServer server;
        server.reply({200, R"({"success":true})"});
        // serverURL is shared by the whole process, so the old value is kept here and put back
        // after the row's checks.
        const std::string savedURL = quorzy::net::serverURL;
        quorzy::net::serverURL = server.url("/");
        testing_support::HeadlessEngine e;
        e->setWeb(std::make_unique<engine::CurlWebClient>());
        // The mode is set before the level is loaded because the level's set-up follows it.
        e->prefs().setString("mode", c.mode);
        quorzy::scenes::registerAll(e->scenes());
        e->scenes().loadNow(quorzy::scenes::kLevel.name);
        e.frame();
        ZerazuScript::instance->CloseBoosterPanel();
        engine::InputFrame tap;
        tap.pointerPressed = true;
        e.frame(tap);
        engine::Object& enemy = e.world().create("SpaceEnemy");
        enemy.tag = quorzy::tags::kEnemy;
        enemy.addComponent<engine::BoxCollider>().isTrigger = true;
        enemy.setPosition(ZerazuScript::instance->object().position());
        e.frames(3);
        ASSERT_TRUE(ZerazuScript::instance->Death);
        // The member name is looked for in both body formats, quoted as in JSON or followed by '='
        // as in a form. The closing quote or '=' also keeps "highest_score" from matching
        // "highest_score_quorzy".
        const auto posted = [&](const std::string& member) {
            for (const auto& seen : server.seen())
                if (seen.method == "POST" && (seen.body.find('"' + member + '"') != std::string::npos ||
                                              seen.body.find(member + '=') != std::string::npos))
                    return true;
            return false;
        };
        const bool expectScore = *c.member != 0;
        // Free play has no score post to wait for, so its wait ends when the connectivity check is
        // over: a GET has reached the server and the loading panel is gone.
        const auto checked = [&] {
            const auto seen = server.seen();
            return std::any_of(seen.begin(), seen.end(), [](const auto& r) { return r.method == "GET"; }) &&
                   !e.world().find("InternetLoadingPanel");
        };
        // Frames let the game handle replies, and the sleep gives the real server time to answer.
        // 2000 rounds of 5 ms limit the wait to roughly ten seconds plus the frames' own time.
        for (int i = 0; i < 2000 && !(expectScore ? posted(c.member) : checked()); ++i) {
            e.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        e.frames(5); // a post would leave right after the check
        // Requests travel in real time, not in game frames, so this pause lets a late post arrive
        // before its absence is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (expectScore) {
            EXPECT_TRUE(posted(c.member));
        } else {
            EXPECT_FALSE(posted("highest_score"));
            EXPECT_FALSE(posted("highest_score_quorzy"));
        }
        EXPECT_TRUE(posted("totalpeanuts"));
        quorzy::net::serverURL = savedURL;
    }
}

TEST(GameOver, WithoutAnAdvertThePeanutOfferShowsItsMessageForThreeSeconds) {
    testing_support::TempDir dir;
    // The click comes at second 4, so this dump at 5 is one second into the message and the next,
    // at 7.5, is 3.5 seconds in, past the three it stays up. No peanuts are credited in either
    // run.
    auto run = runGame(dir, {"--seconds", "5"}, "at 0.5 tap\nat 4 click WatchAdButton\n");
    EXPECT_NE(findObject(run.dump, "NoAdsMsgForPeanuts"), nullptr);
    run = runGame(dir, {"--seconds", "7.5"}, "at 0.5 tap\nat 4 click WatchAdButton\n");
    EXPECT_EQ(findObject(run.dump, "NoAdsMsgForPeanuts"), nullptr);
    EXPECT_EQ(run.dump["prefs"].value("totalpeanuts", 0), 0);
}

} // namespace
