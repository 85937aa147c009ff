// Scoring steps, speed tiers, boss thresholds, the bonus round, and saved scores and peanuts.
#include "tests/game/LevelFixture.h"

#include "engine/platform/Preferences.h"
#include "engine/ui/UI.h"
#include "game/score/ScoreManagerScript.h"
#include "names/Tags.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace {

using level_fixture::Level;

// A step adds 100 times the multiplier, and the speed tier is chosen from the new score. The tiers
// need more than their limit, so 10000 keeps speed 1 and 10100 gives 1.25. The boss threshold is
// already met when equalled: at 500 it moves on by the step plus 1500, to 2100, or to 2200 with
// double points. It moves once per step, even when the score is far past it.
TEST(Score, SpeedTiersAndBossThresholdsFollowTheScore) {
    const struct {
        int before;
        int multiplier;
        float speedAfter; // the avatar starts each case at speed 1
        int thresholdAfter;
    } cases[] = {
        {9800, 1, 1.0f, 500 + 100 + 1500}, // 9900: the scene's speed; the first threshold long passed
        {9900, 1, 1.0f, 2100},             // exactly 10000
        {10000, 1, 1.25f, 2100},
        {19900, 1, 1.0f, 2100}, // exactly 20000 keeps the tier below
        {20000, 1, 1.5f, 2100},
        {30000, 1, 1.75f, 2100},
        {39900, 1, 1.0f, 2100}, // exactly 40000
        {40000, 1, 2.0f, 2100},
        {300, 1, 1.0f, 500},              // 400: below the first threshold
        {400, 1, 1.0f, 2100},             // 500: the first boss call
        {300, 2, 1.0f, 500 + 200 + 1500}, // 500 with double points
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "score " << c.before << " x" << c.multiplier);
        Level level;
        level.avatar->XSpeed = 1;
        level.score->myScore = c.before;
        level.score->scoreMultiplier = c.multiplier;
        level.score->AddScore();
        EXPECT_EQ(level.score->myScore, c.before + 100 * c.multiplier);
        EXPECT_FLOAT_EQ(level.avatar->XSpeed, c.speedAfter);
        EXPECT_EQ(level.score->bossSpawnPoints, c.thresholdAfter);
        // A threshold other than the initial 500 means that it was reached in this step.
        EXPECT_EQ(level.spawner->bossBattle, c.thresholdAfter != 500)
            << "a boss comes exactly when the threshold moves";
    }
}

// The step brings the score to exactly 500. The threshold still moves to 2100, so the same one
// does not call a boss again once the battle is over.
TEST(Score, AThresholdReachedDuringABossBattleMovesOnWithoutASecondBoss) {
    Level level;
    level.spawner->bossBattle = true;
    level.score->myScore = 400;
    level.score->AddScore();
    EXPECT_EQ(level.score->bossSpawnPoints, 2100);
    EXPECT_TRUE(level.spawner->bossBattle);
}

TEST(Score, NothingIsScoredOnceThePlayerIsDead) {
    Level level;
    level.score->playerAlive = false;
    // From 400 one more step would reach the boss threshold, so a step that slipped through would
    // show in all three values.
    level.score->myScore = 400;
    level.score->AddScore();
    EXPECT_EQ(level.score->myScore, 400);
    EXPECT_EQ(level.score->ScoreAPI, 0);
    EXPECT_EQ(level.score->bossSpawnPoints, 500);
}

TEST(Score, AContinueRestoresTheScoreAndPostsOnlyTheNewPoints) {
    testing_support::TempDir dir;
    {
        // This engine only writes the saved score. The inner scope closes it before the level
        // opens the same folder.
        testing_support::HeadlessEngine seed(dir.path());
        seed->prefs().setInt("MyScore", 3000);
        seed->prefs().save();
    }
    Level level(dir.path());
    EXPECT_EQ(level.score->myScore, 3000);
    // The next boss is set relative to the restored score, 3000 + 2100, so a continue does not
    // meet one at once.
    EXPECT_EQ(level.score->bossSpawnPoints, 5100);
    level.score->AddScore();
    EXPECT_EQ(level.score->myScore, 3100);
    // ScoreAPI starts from 0 on a continue, so the 3000 points from before are not posted again.
    EXPECT_EQ(level.score->ScoreAPI, 100);
}

TEST(Score, ThePlayAndEarnBonusRoundStartsAboveEachDoublingThreshold) {
    Level level({}, "play&earn");
    // The peanut objects are counted afresh at each call, so the same lambda serves before, during
    // and after the round.
    const auto groups = [&] { return level.e.world().findAllWithTag("peanut").size(); };
    level.score->myScore = 99900;
    level.score->AddScore(); // exactly 100000: not above
    level.e.frames(60);
    EXPECT_EQ(groups(), 0u);
    level.score->AddScore(); // 100100
    level.score->AddScore(); // 100200: the next round waits for 200000
    level.e.frames(60 * 9);
    EXPECT_GT(groups(), 0u);
    const auto afterOneRound = groups();
    // The count may fall as peanuts leave the level, but a rise would mean that the second step,
    // to 100200, had started another round.
    level.e.frames(60 * 8);
    EXPECT_LE(groups(), afterOneRound) << "no second round below 200000";
}

// The file is read directly instead of through the engine's preferences, so a value that is still
// only in memory is not seen. A missing or broken file makes the parser throw, which fails the
// test.
nlohmann::json savedOnDisk(const testing_support::TempDir& dir) {
    std::ifstream in(dir.path() / engine::Preferences::kFileName);
    return nlohmann::json::parse(in);
}

TEST(Score, PeanutsAndTheHighScoreAreOnDiskAtOnceAndComeBackNextLoad) {
    testing_support::TempDir dir;
    {
        Level level(dir.path());
        // PeanutPoint does not add the peanut itself: the caller raises the count first, and the
        // call then shows and saves it.
        level.score->peanutPoint += 1;
        level.score->PeanutPoint();
        EXPECT_EQ(level.score->peanutPointText->text, "1") << "the first peanut shows 1";
        level.score->AddScore();
        level.score->AddScore();
        const nlohmann::json saved = savedOnDisk(dir); // flushed, not waiting for the periodic save
        EXPECT_EQ(saved["totalpeanuts"], 1);
        EXPECT_EQ(saved["HighScore"], 200);
    }
    Level again(dir.path());
    EXPECT_EQ(again.score->myHighScore, 200);
    // The best score comes back but the running score starts at 0, since no score for a continue
    // was saved here.
    EXPECT_EQ(again.score->myScore, 0);
    again.score->AddScore();
    EXPECT_EQ(again.score->myHighScore, 200) << "a lower score leaves the best alone";
}

TEST(GapCounter, EachGapPassedCountsAndFromAThousandOnTheLastThreeDigitsShow) {
    const struct {
        int before;
        const char* shown; // hundreds, tens, units; a space for a hidden digit
    } cases[] = {{8, "  9"}, {98, " 99"}, {998, "999"}, {999, "000"}, {1004, "005"}, {1233, "234"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        Level level;
        engine::InputFrame tap;
        tap.pointerPressed = true;
        level.e.frame(tap);
        // The counter is static and is set only after the tap that starts the run, so the start
        // cannot change it.
        quorzy::ScoreManagerScript::Score = c.before;
        engine::Object& gap = level.e.world().create("Pipes");
        gap.tag = quorzy::tags::kPipeblank;
        auto& box = gap.addComponent<engine::BoxCollider>();
        box.isTrigger = true;
        // The gap lies on the avatar for all three frames and must still count only once.
        gap.setPosition(level.avatar->object().position());
        level.e.frames(3);
        EXPECT_EQ(quorzy::ScoreManagerScript::Score, c.before + 1);
        auto* counter = level.e.world().findComponent<quorzy::ScoreManagerScript>();
        std::string shown;
        // Each digit is read from the last character of its sprite name, left to right. For 1233
        // the count becomes 1234 and the digits read 234, while after 8 only the units are
        // visible.
        for (const engine::UIImage* digit : {counter->Hundreds, counter->Tens, counter->Units})
            shown += digit->object().activeInHierarchy() ? digit->sprite.back() : ' ';
        EXPECT_EQ(shown, c.shown);
    }
    // The static count would otherwise carry over into later tests.
    quorzy::ScoreManagerScript::Score = 0;
}

// Adding 100 to INT_MAX - 50 would overflow a signed int, which is undefined in C++. The capped
// score still reaches the threshold, so the threshold's own increase has to be capped as well.
TEST(Score, HugeScoresStopAtTheLargestValueInsteadOfOverflowing) {
    Level level;
    level.score->myScore = INT_MAX - 50;
    level.score->bossSpawnPoints = INT_MAX - 50;
    level.score->AddScore();
    EXPECT_EQ(level.score->myScore, INT_MAX);
    EXPECT_EQ(level.score->bossSpawnPoints, INT_MAX);
}

} // namespace
