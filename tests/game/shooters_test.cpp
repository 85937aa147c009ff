// The shooter enemies of the beach world: glide in, volley at the aim point, wait, glide out, replaced.
#include "tests/game/ArmedLevel.h"

#include "engine/core/Log.h"
#include "game/hostiles/BeachEnemySpawner.h"
#include "game/hostiles/ShooterEnemy.h"
#include "game/hostiles/SpaceBullets2.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using armed_level::Level;
using quorzy::BeachEnemySpawner;
using quorzy::ShooterEnemy;

// Steps until the predicate holds, at most `limit` seconds; false when it never did.
template <class F> bool stepUntil(Level& level, F done, double limit) {
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame. A limit of 1 allows 60 frames and 61 tests; a fraction of a frame is
    // dropped.
    for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
        if (done()) return true;
        level.e.frame();
    }
    return done();
}

TEST(Shooters, GlideInVolleyAtTheAimPointWaitGlideOutAndAreReplaced) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Level level("freemode", {}, seed, quorzy::scenes::kBeachLevel);
        // Without its collider the avatar can't be struck through it, so a volley doesn't cut
        // short the long waits below.
        level.avatar->object().getComponent<engine::CircleCollider>()->setEnabled(false);
        ASSERT_NE(BeachEnemySpawner::instance, nullptr);
        level.seconds(2);
        EXPECT_EQ(level.e.world().findComponent<ShooterEnemy>(), nullptr) << "none before play";
        level.start();
        ShooterEnemy* enemy = level.e.world().findComponent<ShooterEnemy>();
        ASSERT_NE(enemy, nullptr);
        level.e.frame();
        ASSERT_NE(enemy->object().parent(), nullptr);
        EXPECT_EQ(enemy->object().parent()->tag, "SpawnParent");

        ASSERT_TRUE(stepUntil(
            level, [&] { return enemy->spawned; }, 10))
            << "reaches its post";
        // x falls on the way in and arrival is a crossing, not an exact landing, so the enemy
        // rests slightly below kPostX.
        EXPECT_LT(enemy->object().localPosition.x, ShooterEnemy::kPostX);
        EXPECT_EQ(enemy->speed, 0);
        level.e.frame();
        const auto* shot = level.e.world().findComponent<quorzy::SpaceBullets2>();
        ASSERT_NE(shot, nullptr) << "the volley leaves on arrival";
        const engine::Vec3 from = shot->object().position();
        const engine::Vec3 aim = BeachEnemySpawner::instance->firePoint->position();
        // Dividing by the distance gives a unit vector to compare with: an offset of (-3, 4) has
        // length 5 and direction (-0.6, 0.8). The 0.05 leaves room for the shot having already
        // moved when it is measured.
        const float length = std::hypot(aim.x - from.x, aim.y - from.y);
        EXPECT_NEAR(shot->direction.x, (aim.x - from.x) / length, 0.05);
        EXPECT_NEAR(shot->direction.y, (aim.y - from.y) / length, 0.05);

        // The resting x is compared exactly, since a speed of 0 must leave it untouched. The 2.8 s
        // stop just short of the 3 s turn, which then has 1 s to show.
        const engine::Vec3 post = enemy->object().localPosition;
        level.seconds(2.8);
        EXPECT_EQ(enemy->object().localPosition.x, post.x) << "waits at its post";
        ASSERT_TRUE(stepUntil(
            level, [&] { return !enemy->movingRight; }, 1))
            << "turns back after 3 s";
        const auto& lines = level.e->log().lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Ienumerator"), lines.end());
        ASSERT_TRUE(stepUntil(
            level,
            [&] {
                // Looked up anew every frame: the first enemy goes away during this wait, so its
                // pointer must not be used past this point, and for a while there may be no
                // shooter.
                ShooterEnemy* now = level.e.world().findComponent<ShooterEnemy>();
                return now && !now->spawned && now->movingRight; // a fresh one, on its way in
            },
            10))
            << "a new enemy replaces the one that left";
        EXPECT_LE(level.e.world().findComponents<ShooterEnemy>().size(), 1u);
    }
}

TEST(Shooters, AnEnemyRemovedOtherwiseIsNotReplaced) {
    Level level("freemode", {}, 1, quorzy::scenes::kBeachLevel);
    level.start();
    ShooterEnemy* enemy = level.e.world().findComponent<ShooterEnemy>();
    ASSERT_NE(enemy, nullptr);
    level.e.world().destroy(enemy->object());
    // Longer than the 10 s in which the test above must see a replacement, so a late one would
    // still show up here.
    level.seconds(12);
    EXPECT_EQ(level.e.world().findComponent<ShooterEnemy>(), nullptr);
    EXPECT_FALSE(BeachEnemySpawner::instance->spawnEnemy);
}

// Each kind's volley on arrival at its post: the bullets at once and those that follow half a second later.
TEST(Shooters, EachKindFiresItsVolleyOnArrival) {
    // The second count is the running total, not the extra bullets: kind 0 goes from 1 to 2, so
    // one follows.
    const struct {
        std::size_t kind; // in the wave's templates
        std::size_t atOnce, halfASecondLater;
    } cases[] = {{0, 1, 2}, {1, 1, 3}, {2, 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Level level("freemode", {}, 1, quorzy::scenes::kBeachLevel); // in Intro the wave sends none of its own
        engine::Object* parent = level.e.world().findWithTag("SpawnParent");
        engine::Object& enemy = level.e.world().instantiate(BeachEnemySpawner::instance->SpawnObjects.at(c.kind),
                                                            parent->position(), parent);
        // Just short of the post, so it arrives almost at once and the wait below can be brief.
        enemy.localPosition.x = ShooterEnemy::kPostX + 0.01f;
        auto* shooter = enemy.getComponent<ShooterEnemy>();
        const auto bullets = [&] { return level.e.world().findComponents<quorzy::SpaceBullets2>().size(); };
        ASSERT_TRUE(stepUntil(
            level, [&] { return shooter->spawned; }, 1));
        EXPECT_EQ(bullets(), c.atOnce);
        // Half a second plus 0.05 s, three frames of slack for the delayed bullets.
        level.seconds(0.55);
        EXPECT_EQ(bullets(), c.halfASecondLater);
    }
}

} // namespace
