// The spawner on the real level: intervals, templates by mode, rising speed, and nothing left behind.
#include "tests/game/LevelFixture.h"

#include "engine/time/Time.h"
#include "game/hostiles/SpaceBullets.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using level_fixture::Level;

struct Spawned {
    double time;
    float speed; // the speed the spawner is about to give it
};

// Wraps the level's templates so every spawn is recorded.
void recordSpawns(Level& level, std::vector<Spawned>& into) {
    // The capture copies the original factory before the assignment replaces it, so the wrapper
    // calls the real one and not itself. level and into are held by reference and must live as
    // long as frames run.
    for (auto& entry : level.spawner->SpawnObjects)
        entry = [build = entry, &level, &into](engine::World& world) -> engine::Object& {
            // Recorded before the build, while nextSpeed() still tells the value for this
            // obstacle.
            into.push_back({level.e->time().time, level.spawner->nextSpeed()});
            return build(world);
        };
}

TEST(Spawner, IntervalsStayInRangeAndEachObstacleIsFasterUpToTheCap) {
    Level level({}, "freemode", 7);
    level.makeAvatarUntouchable();
    level.spawner->boss = {}; // no boss battle pauses the obstacles
    std::vector<Spawned> spawns;
    recordSpawns(level, spawns);
    level.e.frames(60 * 5);
    EXPECT_TRUE(spawns.empty()) << "nothing in Intro";
    level.play();
    level.e.frames(60 * 120);
    // From 2.0 in steps of 0.1 it takes 41 steps to 6.1, so obstacle 42 is the first at the final
    // speed; more than 45 leave several pairs that must no longer differ.
    ASSERT_GT(spawns.size(), 45u);
    // Spawns fall on frame boundaries, so a gap may miss its range by up to one frame.
    const float frame = 1.0f / 60;
    for (std::size_t i = 1; i < spawns.size(); ++i) {
        SCOPED_TRACE(i);
        const double gap = spawns[i].time - spawns[i - 1].time;
        EXPECT_GE(gap, level.spawner->timeMin - frame);
        EXPECT_LE(gap, level.spawner->timeMax + frame);
        // The earlier speed decides: one still below the cap gains a full 0.1, which is how the
        // last step goes past it.
        const float expected = spawns[i - 1].speed < quorzy::SpawnerScript::kSpeedCap ? 0.1f : 0.0f;
        EXPECT_NEAR(spawns[i].speed - spawns[i - 1].speed, expected, 1e-4);
    }
    EXPECT_FLOAT_EQ(spawns.front().speed, 2.0f);
    EXPECT_NEAR(spawns.back().speed, 6.1f, 1e-3) << "stays just past the cap";
}

TEST(Spawner, EachModeDrawsFromItsTemplates) {
    const struct {
        const char* mode;
        std::set<std::string> names;
    } cases[] = {
        {"freemode", {"Pipes"}},
        {"megamode", {"Pipes", "GlompEnemy"}},
        {"play&earn", {"Pipes", "GlompEnemy", "ShieldGlompEnemy", "HorizontalGlompEnemy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Level level({}, c.mode, 3);
        level.makeAvatarUntouchable();
        level.play();
        std::set<std::string> seen;
        // Looked at every frame, since obstacles are removed again during the run. The comparison
        // of sets then fails for a missing template as well as for a foreign one.
        for (int f = 0; f < 60 * 90; ++f) {
            level.e.frame();
            for (const auto& o : level.e.world().objects())
                if (o->getComponent<quorzy::SpaceBullets>() && !o->parent()) seen.insert(o->name);
        }
        EXPECT_EQ(seen, c.names);
    }
}

TEST(Spawner, AModeSavedDuringTheRunPicksTheTemplatesFromThen) {
    Level level({}, "freemode", 3);
    level.makeAvatarUntouchable();
    level.play();
    level.e.frame();
    // Just the saved preference changes and the spawner isn't told, so a GlompEnemy can appear
    // only if the mode is read again during play.
    level.e->prefs().setString("mode", "megamode");
    bool glomp = false;
    for (int f = 0; f < 60 * 90 && !glomp; ++f) {
        level.e.frame();
        glomp = level.e.world().find("GlompEnemy") != nullptr;
    }
    EXPECT_TRUE(glomp);
}

TEST(Spawner, DuringABossBattleNothingSpawnsButTheScheduleGoesOn) {
    Level level({}, "freemode");
    level.makeAvatarUntouchable();
    level.play();
    level.spawner->bossBattle = true;
    level.e.frames(60 * 10);
    EXPECT_EQ(level.e.world().find("Pipes"), nullptr);
    level.spawner->bossBattle = false;
    // The longest interval in whole frames, plus two for the dropped fraction and the frame of the
    // spawn itself.
    level.e.frames(static_cast<int>(60 * level.spawner->timeMax) + 2);
    EXPECT_NE(level.e.world().find("Pipes"), nullptr);
}

// A long run leaves no obstacle, gap or peanut behind the clean-up zone: everything spawned goes again.
TEST(Spawner, NothingSpawnedOutlivesTheCleanUpZone) {
    // This mode draws from all four templates listed above, so the run covers the widest mix.
    Level level({}, "play&earn", 11);
    level.makeAvatarUntouchable();
    level.play();
    const engine::Object* zone = level.e.world().find("PipeDestroyer");
    ASSERT_NE(zone, nullptr);
    for (int minute = 0; minute < 5; ++minute) {
        level.e.frames(60 * 60);
        // Read again each minute, so the limit follows the zone if it moves.
        const float behind = zone->position().x - 15; // well past the zone, after the 1 s grace
        for (const auto& o : level.e.world().objects())
            if (!o->parent() && !o->persistent()) {
                EXPECT_GT(o->position().x, behind) << o->name;
            }
    }
}

} // namespace
