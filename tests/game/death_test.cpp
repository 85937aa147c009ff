// Hits, deaths and the one continue per run, on the real level.
#include "tests/game/LevelFixture.h"
#include "tests/support/GameRun.h"

#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "game/GameStateManager.h"
#include "game/ZerazuScript.h"

#include <gtest/gtest.h>

namespace {

using quorzy::GameState;
using quorzy::GameStateManager;
using quorzy::ZerazuScript;

// The level, one tap in, flying.
struct PlayingLevel : level_fixture::Level {
    PlayingLevel() {
        engine::InputFrame tap;
        tap.pointerPressed = true;
        e.frame(tap);
    }

    // Puts a hazard right on the avatar and lets physics find it.
    void touch(const std::string& name, const std::string& tag, bool trigger) {
        engine::Object& hazard = e.world().create(name);
        hazard.tag = tag;
        auto& box = hazard.addComponent<engine::BoxCollider>();
        box.size = {0.4f, 0.4f};
        box.isTrigger = trigger;
        hazard.setPosition(avatar->object().position());
        e.frames(3);
    }
};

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
        {"SpaceEnemy", "Enemy", true, false, 0, true},     // an enemy kills whatever the hearts
        {"SpaceEnemy", "Enemy", false, false, 0, true},
        {"SpaceEnemy", "Enemy", true, true, 5, false},     // a shield stops it
        {"SpaceEnemy", "Enemy", false, true, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.trigger ? " trigger" : " collision") + (c.shield ? " shielded" : ""));
        PlayingLevel level;
        ASSERT_EQ(GameStateManager::GameState, GameState::Playing);
        level.avatar->isShield = c.shield;
        level.touch(c.name, c.tag, c.trigger);
        EXPECT_EQ(level.avatar->Health, c.health);
        EXPECT_EQ(level.avatar->Death, c.dead);
        EXPECT_EQ(GameStateManager::GameState, c.dead ? GameState::Dead : GameState::Playing);
        EXPECT_EQ(level.e.world().find("DeathGUI") != nullptr, c.dead);
    }
}

TEST(Hits, TheLastHeartEndsTheAttemptAndNothingHurtsBeforeTheFirstTap) {
    {
        PlayingLevel level;
        for (int i = 0; i < 5; ++i) level.touch("EnemyBullet", "bullet", false);
        EXPECT_EQ(level.avatar->Health, 0);
        EXPECT_TRUE(level.avatar->Death);
        EXPECT_EQ(GameStateManager::GameState, GameState::Dead);
        EXPECT_NE(level.e.world().find("Destroyed"), nullptr) << "the wreck is shown";
        EXPECT_EQ(level.e.world().find("Body"), nullptr) << "the character is hidden";
    }

    level_fixture::Level level;
    testing_support::HeadlessEngine& intro = level.e;
    ZerazuScript* waiting = level.avatar;
    engine::Object& enemy = intro.world().create("SpaceEnemy");
    enemy.tag = "Enemy";
    enemy.addComponent<engine::BoxCollider>().isTrigger = true;
    enemy.setPosition(waiting->object().position());
    intro.frames(3);
    EXPECT_FALSE(waiting->Death) << "no contacts in Intro";
}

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
    testing_support::TempDir dir;
    // Fall to the floor, then continue.
    auto run = runGame(dir, {"--seconds", "5"}, "at 0.5 tap\nat 4 click ContinueButton\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.dump["gameState"], 0) << "the continue reloads the level into Intro";
    EXPECT_EQ(run.dump["prefs"]["continueoption"], "no");
    EXPECT_EQ(run.dump["avatar"]["health"], 2);

    // The next death offers no continue: the click changes nothing.
    run = runGame(dir, {"--seconds", "5"}, "at 0.5 tap\nat 4 click ContinueButton\n");
    EXPECT_EQ(run.dump["gameState"], 2);
    EXPECT_NE(findObject(run.dump, "DeathGUI"), nullptr);

    // Restart from the game-over panel keeps the used continue.
    run = runGame(dir, {"--seconds", "5"}, "at 0.5 tap\nat 4 click RestartButton\n");
    EXPECT_EQ(run.dump["gameState"], 0);
    EXPECT_EQ(run.dump["prefs"]["continueoption"], "no");
    EXPECT_EQ(run.dump["avatar"]["health"], 2);

    run = runGame(dir, {"--seconds", "5"}, "at 0.5 tap\nat 4 click MainMenuButton\n");
    EXPECT_EQ(run.dump["scene"]["name"], "MainMenu");
}

TEST(GameOver, WithoutAnAdvertThePeanutOfferShowsItsMessageForThreeSeconds) {
    testing_support::TempDir dir;
    auto run = runGame(dir, {"--seconds", "5"}, "at 0.5 tap\nat 4 click WatchAdButton\n");
    EXPECT_NE(findObject(run.dump, "NoAdsMsgForPeanuts"), nullptr);
    run = runGame(dir, {"--seconds", "7.5"}, "at 0.5 tap\nat 4 click WatchAdButton\n");
    EXPECT_EQ(findObject(run.dump, "NoAdsMsgForPeanuts"), nullptr);
    EXPECT_EQ(run.dump["prefs"].value("totalpeanuts", 0), 0);
}

} // namespace
