// The boss: shielded at first, ten hits or one grenade, one reward per boss, the drop by mode, and a
// whole battle in the real game.
#include "tests/game/ArmedLevel.h"
#include "tests/support/GameRun.h"

#include "engine/core/Log.h"
#include "engine/emitter/Emitter.h"
#include "game/boss/BossScript.h"
#include "game/boss/ShieldPulse.h"
#include "names/Tags.h"
#include "scenes/PowerUpTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using armed_level::Level;
using quorzy::BossScript;

// Calls a boss while nothing else touches it or the avatar: the avatar's weapons are silenced and its
// circle switched off, so only the hits a test makes count.
BossScript* callBoss(Level& level) {
    for (engine::Object* weapon : level.avatar->bullets) weapon->getComponent<engine::Emitter>()->setEnabled(false);
    level.avatar->object().getComponent<engine::CircleCollider>()->setEnabled(false);
    level.spawner->spawnBoss();
    level.e.frame();
    return level.e.world().findComponent<BossScript>();
}

engine::Object& bullet(Level& level, const char* name) {
    engine::Object& b = level.e.world().create(name);
    b.tag = quorzy::tags::kBullet;
    return b;
}

// One bullet hit per frame, so the bar is refreshed between hits.
void hitEachFrame(Level& level, BossScript& boss, int hits, const char* name = "ZerazuBullet") {
    for (int i = 0; i < hits; ++i) {
        boss.GetHit(bullet(level, name), false, false);
        level.e.frame();
    }
}

long logged(Level& level, const std::string& line) {
    const auto& lines = level.e->log().lines();
    return std::count(lines.begin(), lines.end(), line);
}

TEST(Boss, IsImmuneWhileShieldedThenFallsToTheTenthHit) {
    Level level("freemode");
    level.start();
    BossScript* boss = callBoss(level);
    ASSERT_NE(boss, nullptr);
    EXPECT_TRUE(level.spawner->bossBattle);
    EXPECT_EQ(boss->ss, level.spawner);
    hitEachFrame(level, *boss, 5);
    EXPECT_EQ(boss->health, 10) << "the shield phase only clangs";
    EXPECT_FALSE(boss->start);
    level.seconds(2);
    ASSERT_TRUE(boss->start);
    EXPECT_FALSE(boss->shield->activeSelf());
    EXPECT_FALSE(boss->object().getComponent<quorzy::ShieldPulse>()->enabled()) << "the shield-phase animation stops";
    const auto shownEmitters = std::count_if(boss->emitters.begin(), boss->emitters.end(),
                                             [](const engine::Object* e) { return e->activeSelf(); });
    EXPECT_EQ(shownEmitters, 1);
    const int scoreBefore = level.score->myScore;
    hitEachFrame(level, *boss, 9);
    EXPECT_EQ(boss->health, 1);
    EXPECT_TRUE(level.spawner->bossBattle);
    hitEachFrame(level, *boss, 1);
    EXPECT_FALSE(level.spawner->bossBattle);
    EXPECT_EQ(level.e.world().findComponent<BossScript>(), nullptr);
    EXPECT_EQ(logged(level, "BossDeath"), 1);
    EXPECT_EQ(level.score->myScore, scoreBefore + 100);
    for (const char* name : {"Cyborg Killer", "Cyborg Slayer", "Cyborg Assassin"})
        EXPECT_EQ(std::count(level.achievements.begin(), level.achievements.end(), name), 1) << name;
    EXPECT_TRUE(level.missions.empty()) << "the avatar's own bullets advance no mission";
}

TEST(Boss, OneGrenadeKillsEvenInTheShieldPhaseAndCountsOnlyTheBombMission) {
    Level level("freemode");
    level.start();
    BossScript* boss = callBoss(level);
    engine::Object& grenade = level.e.world().create("grenade");
    boss->GetHitByGrenade(grenade);
    EXPECT_EQ(boss->health, 0);
    EXPECT_FALSE(level.spawner->bossBattle);
    EXPECT_EQ(level.missions, std::vector<std::string>{"Kill Cyborg with bomb"});
    EXPECT_EQ(std::count(level.achievements.begin(), level.achievements.end(), "Cyborg Killer"), 0);
}

// The avatar at the height of the boss's body, so what it throws or fires flies straight at it.
void faceTheBoss(Level& level, const BossScript& boss) {
    engine::Vec3 at = level.avatar->object().position();
    at.y = boss.alienImage->object().position().y;
    level.avatar->object().setPosition(at);
}

TEST(Boss, AThrownGrenadeKillsItShieldedOrNot) {
    for (const bool shielded : {true, false}) {
        SCOPED_TRACE(shielded ? "in the shield phase" : "fighting");
        Level level("megamode");
        level.start();
        BossScript* boss = callBoss(level);
        // The avatar takes pickups again; the boss's shots cannot hurt it.
        level.avatar->object().getComponent<engine::CircleCollider>()->setEnabled(true);
        level.avatar->isShield = true;
        if (!shielded) level.seconds(2.1);
        ASSERT_EQ(boss->start, !shielded);
        faceTheBoss(level, *boss);
        level.give(quorzy::scenes::pickups().bomb); // picked up at once: the grenade leaves from the avatar
        level.seconds(1.5);
        EXPECT_EQ(level.e.world().findComponent<BossScript>(), nullptr) << "the grenade reached the body";
        EXPECT_FALSE(level.spawner->bossBattle);
        EXPECT_EQ(level.missions, std::vector<std::string>{"Kill Cyborg with bomb"});
        EXPECT_EQ(level.e.world().find("grenade"), nullptr) << "spent on the boss";
    }
}

// Under the avatar's real fire the boss keeps its place beside the spawner, and its hit and death effects
// and its drop appear on the body the player sees, inside the view.
TEST(Boss, HoldsItsPlaceUnderFireAndShowsItsEffectsAndDropOnItsBody) {
    Level level("freemode");
    level.start();
    level.avatar->object().getComponent<engine::CircleCollider>()->setEnabled(false); // its bullets miss us
    level.spawner->spawnBoss();
    level.e.frame();
    BossScript* boss = level.e.world().findComponent<BossScript>();
    ASSERT_NE(boss, nullptr);
    const float placeX = boss->object().localPosition.x;
    float drift = 0;
    engine::Vec3 body;
    bool hitEffectOnBody = false;
    for (int frame = 0; frame < 60 * 30 && level.e.world().findComponent<BossScript>(); ++frame) {
        faceTheBoss(level, *boss);
        body = boss->alienImage->object().position();
        level.e.frame();
        if (!level.e.world().findComponent<BossScript>()) break;
        drift = std::max(drift, std::abs(boss->object().localPosition.x - placeX));
        if (const engine::Object* hit = level.e.world().find("BossHitEffect"))
            hitEffectOnBody = hitEffectOnBody || std::abs(hit->position().x - body.x) < 0.5f;
    }
    ASSERT_EQ(level.e.world().findComponent<BossScript>(), nullptr) << "the avatar's weapon brought it down";
    EXPECT_LT(drift, 1e-4f) << "bullets never push it sideways";
    EXPECT_TRUE(hitEffectOnBody);
    const engine::Object* camera = level.e.world().find("Main Camera");
    const float halfWidth = camera->getComponent<engine::Camera>()->orthographicSize * 1280.0f / 720.0f;
    for (const char* name : {"BossDieEffect", "BombPickup"}) {
        SCOPED_TRACE(name);
        const engine::Object* shown = level.e.world().find(name);
        ASSERT_NE(shown, nullptr);
        EXPECT_NEAR(shown->position().x, body.x, 0.5f);
        EXPECT_NEAR(shown->position().y, body.y, 0.5f);
        EXPECT_LT(std::abs(shown->position().x - camera->position().x), halfWidth);
    }
}

TEST(Boss, KillingBlowsInOneFrameRewardOnceAndHealthStaysAtZero) {
    Level level("megamode");
    level.start();
    BossScript* boss = callBoss(level);
    level.seconds(2.1);
    hitEachFrame(level, *boss, 8);
    const int scoreBefore = level.score->myScore;
    boss->GetHit(bullet(level, "DroneBullet"), true, false); // 1 left, the bar still shows 0.2
    boss->GetHit(bullet(level, "DroneBullet"), true, false); // 0 left, judged on the same bar
    engine::Object& grenade = level.e.world().create("grenade");
    boss->GetHitByGrenade(grenade);
    boss->GetHit(bullet(level, "HelperBullet"), false, true);
    EXPECT_EQ(boss->health, 0);
    level.e.frame();
    EXPECT_EQ(logged(level, "BossDeath"), 1);
    EXPECT_EQ(level.score->myScore, scoreBefore + 100);
    EXPECT_EQ(level.missions, std::vector<std::string>{"Kill Cyborg with bomb"});
}

TEST(Boss, DropsByRunMode) {
    const struct {
        const char* mode;
        int hearts;
        const char* drop; // empty: none
        const char* log;
    } cases[] = {{"freemode", 5, "BombPickup", "freemode"},
                 {"megamode", 5, "LetterM", "megamode"}, // either draw gives the next letter at five hearts
                 {"play&earn", 5, "LetterM", "play&earn"},
                 {"collabmode", 5, "", "collabmode"},
                 {"Challenge", 5, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Level level(c.mode);
        if (std::string(c.mode) == "play&earn") level.avatar->CloseBoosterPanel();
        level.start();
        level.avatar->Health = c.hearts;
        BossScript* boss = callBoss(level);
        level.seconds(2.1);
        hitEachFrame(level, *boss, 10);
        for (const char* drop : {"BombPickup", "LetterM", "ShieldPickup"})
            EXPECT_EQ(level.e.world().find(drop) != nullptr, std::string(drop) == c.drop) << drop;
        if (*c.log) {
            EXPECT_EQ(logged(level, c.log), 1);
        }
        EXPECT_FALSE(level.spawner->bossBattle);
    }
}

// The last bullet reaches the boss's body by a real collision; its name says whose it was.
TEST(Boss, TheKillingBulletSaysWhichMissionTheKillAdvances) {
    const struct {
        const char* bullet;
        std::vector<std::string> missions;
    } cases[] = {{"DroneBullet", {"Kill Cyborg with Drone"}},
                 {"HelperBullet", {"Kill Cyborg with moon pet"}},
                 {"ZerazuBullet", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bullet);
        Level level("freemode");
        level.start();
        BossScript* boss = callBoss(level);
        level.seconds(2.1);
        hitEachFrame(level, *boss, 9);
        engine::Object& last = bullet(level, c.bullet);
        last.addComponent<engine::CircleCollider>().radius = 0.1f;
        last.setPosition(boss->alienImage->object().position());
        level.e.frames(3);
        EXPECT_EQ(level.e.world().findComponent<BossScript>(), nullptr);
        EXPECT_EQ(level.missions, c.missions);
    }
}

// In MEGA mode a drawn 1 gives the next letter above the kill's heart threshold (4 for bullets, 2 for a
// grenade) and the power-up at or below it; a drawn 0 always gives the letter. Over a few seeds both
// draws come up.
TEST(Boss, TheMegaModeDropFollowsTheHeartsLeftAndTheKind) {
    const struct {
        bool grenade;
        int hearts;
        bool powerUpSeen;
    } cases[] = {{false, 5, false}, {false, 4, true}, {true, 3, false}, {true, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.grenade ? "grenade" : "bullets") << " at " << c.hearts << " hearts");
        bool powerUp = false, letter = false;
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            Level level("megamode", {}, seed);
            level.start();
            level.avatar->Health = c.hearts;
            BossScript* boss = callBoss(level);
            if (c.grenade) {
                boss->GetHitByGrenade(level.e.world().create("grenade"));
            } else {
                level.seconds(2.1);
                hitEachFrame(level, *boss, 10);
            }
            powerUp = powerUp || level.e.world().find("BombPickup");
            letter = letter || level.e.world().find("LetterM");
        }
        EXPECT_EQ(powerUp, c.powerUpSeen);
        EXPECT_TRUE(letter);
    }
}

TEST(Boss, ABattleInTheRealGameEndsAndObstaclesResume) {
    testing_support::TempDir dir;
    const auto run = testing_support::runGame(dir, {"--seconds", "120", "--invincible", "--pref", "mode=megamode"},
                                              "every 0.6 tap from 0.5\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto& log = run.dump["log"];
    const auto death = std::find(log.begin(), log.end(), "BossDeath");
    ASSERT_NE(death, log.end()) << "the first boss falls to the avatar's weapon";
    EXPECT_NE(std::find(death, log.end(), "megamode"), log.end()) << "and drops by the mode";
    EXPECT_GT(run.dump["score"].get<int>(), 600) << "scoring went on after the battle";
}

} // namespace
