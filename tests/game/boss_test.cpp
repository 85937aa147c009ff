// The boss: shielded at first, ten hits or one grenade, one reward per boss, the drop by mode, and a
// whole battle in the real game.
#include "tests/game/ArmedLevel.h"
#include "tests/support/GameRun.h"

#include "engine/core/Log.h"
#include "engine/emitter/Emitter.h"
#include "game/boss/BossScript.h"
#include "game/boss/ShieldPulse.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    b.tag = "bullet";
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
