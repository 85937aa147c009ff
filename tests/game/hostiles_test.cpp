// Flying obstacles on the real level: their movement patterns, scoring when passed, being shot down,
// the Play & Earn drops, and the clean-up zone.
#include "tests/game/ArmedLevel.h"

#include "engine/core/Log.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "game/GameStateManager.h"
#include "game/hostiles/MateoroidEnemy.h"
#include "game/hostiles/SpaceBullets.h"
#include "game/scenery/ParallexEffectScript.h"
#include "game/scenery/RotationObstacles.h"
#include "game/spawning/PipeDestroyerScript.h"
#include "names/Tags.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using level_fixture::Level;
using quorzy::SpaceBullets;

// The object gets a trigger box 0.4 on a side, the enemy tag and a SpaceBullets with the given
// speed, where 0 leaves it hanging in place. The tests below change little but the name and expect
// different behaviour from it, so the name is what selects the kind of obstacle. The world owns
// the object: once it may have been removed, look it up by name instead of using this reference.
engine::Object& flyer(engine::World& world, const std::string& name, engine::Vec3 at, float speed) {
    engine::Object& o = world.create(name);
    o.localPosition = at;
    o.tag = quorzy::tags::kEnemy;
    auto& box = o.addComponent<engine::BoxCollider>();
    box.size = {0.4f, 0.4f};
    box.isTrigger = true;
    o.addComponent<SpaceBullets>().speed = speed;
    return o;
}

// Far above the avatar, so only the obstacle's own contacts matter.
constexpr float kHigh = 12;

// Both rows start at (5, 1) with speed 3 and differ in name, yet only HorizontalThing may leave
// its height.
TEST(Hostiles, EachPatternIsWhereItsRuleSaysAfterAKnownTime) {
    const struct {
        const char* name;
        bool bobs;
        float bobSpeed;
    } cases[] = {{"Pipes", false, 4}, {"HorizontalThing", true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each row starts the clock at zero, which the sine below depends on.
        testing_support::HeadlessEngine e;
        engine::Object& o = flyer(e.world(), c.name, {5, 1, 0}, 3);
        e.frames(120);
        const double t = e->time().time;
        const float flown = 3.0f * 2; // two seconds of frames
        EXPECT_NEAR(o.position().x, 5 - flown, 1e-3);
        // The bob swings half a unit around the starting height and is computed from the engine's
        // own clock. For HorizontalThing after 2 s that is 1 + 0.5 * sin(4), about 0.62, while
        // Pipes stays at 1.
        const float y = c.bobs ? 1 + 0.5f * static_cast<float>(std::sin(t * c.bobSpeed)) : 1;
        EXPECT_NEAR(o.position().y, y, 1e-4);
    }
}

TEST(Hostiles, MeteoroidsFallDiagonallyAndSceneryTurnsAndScrolls) {
    testing_support::HeadlessEngine e;
    engine::Object& rock = e.world().create("Meteoroids");
    rock.addComponent<quorzy::MateoroidEnemy>();
    engine::Object& spinner = e.world().create("Spinner");
    spinner.addComponent<quorzy::RotationObstacles>();
    engine::Object& sky = e.world().create("Sky");
    auto& sprite = sky.addComponent<engine::SpriteRenderer>();
    sky.addComponent<quorzy::ParallexEffectScript>().speed = 0.25f;
    // One frame is run alone because the spinner already stands at 45 after it; the later checks
    // therefore count 61 frames, not 60.
    e.frames(1);
    EXPECT_FLOAT_EQ(spinner.localRotation, 45);
    e.frames(60);
    EXPECT_FLOAT_EQ(rock.localRotation, quorzy::MateoroidEnemy::kTiltDegrees);
    // The rock moves 3 units a second on each axis, left and down, so 61 frames bring it to about
    // -3.05 on both.
    EXPECT_NEAR(rock.position().x, -3.0f * 61 / 60, 1e-4);
    EXPECT_NEAR(rock.position().y, -3.0f * 61 / 60, 1e-4);
    EXPECT_FLOAT_EQ(spinner.localRotation, 90) << "held at the limit";
    e.frames(180);
    // After 241 frames the clock is near 4.017 s, and a quarter of that is 1.004, so the offset
    // must read about 0.004. A run of 4 s or less would not show the wrap.
    EXPECT_NEAR(sprite.uvOffsetX, std::fmod(e->time().time * 0.25, 1.0), 1e-5) << "wraps past one width";
}

TEST(Hostiles, APassedObstacleScoresOnceAndIsCleanedUpBehindTheAvatar) {
    Level level;
    engine::Object* trigger = level.e.world().find("ScoreTrigger");
    ASSERT_NE(trigger, nullptr);
    // The flyer starts 1.5 units to the right of the trigger and covers 12 units in the 3 s below,
    // enough to cross it and then reach the clean-up zone.
    const engine::Vec3 at{trigger->position().x + 1.5f, kHigh, 0};
    flyer(level.e.world(), "GlompEnemy", at, 4);
    level.e.frames(60 * 3);
    // Exactly 100 means one scoring step; a second contact with the trigger would make it 200.
    EXPECT_EQ(level.score->myScore, 100);
    EXPECT_EQ(level.e.world().find("GlompEnemy"), nullptr) << "removed after the clean-up zone";
}

// The obstacles here have no die effect: a kill counts its achievements all the same.
TEST(Hostiles, BulletsShootDownByKindAndEachKindCountsItsAchievements) {
    const std::vector<std::string> zombie{"Zombie Killer", "Zombie Slayer", "Zombie Assassin"};
    const std::vector<std::string> shield{"Supreme Shield Achievement Normal", "Supreme Shield Achievement Hard",
                                          "Supreme Shield Achievement Easy"};
    // The kills are compared as an ordered list, so the zombie names must come before the shield
    // names, and the shield names in the order given above.
    std::vector<std::string> both = zombie;
    both.insert(both.end(), shield.begin(), shield.end());
    const struct {
        const char* obstacle;
        const char* bullet;
        bool shotDown;
        std::vector<std::string> achievements;
    } cases[] = {
        {"GlompEnemy", "Bullet", true, zombie},
        {"GlompEnemy", "HelperBullet", true, zombie},
        {"ShieldGlompEnemy", "Bullet", false, {}},
        {"ShieldGlompEnemy", "HelperBullet", true, both},
        {"Pipes", "Bullet", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.obstacle) + " / " + c.bullet);
        armed_level::Level level("");
        // Speed 0 keeps the target where the bullet is put, 2 units ahead of the avatar and high
        // above it.
        engine::Object& target =
            flyer(level.e.world(), c.obstacle, {level.avatar->object().position().x + 2, kHigh, 0}, 0);
        engine::Object& bullet = level.e.world().create(c.bullet);
        bullet.tag = quorzy::tags::kBullet;
        // Starting on the target's own position gives an overlap without any flight. Both bullets
        // carry the same tag, so only the name tells a HelperBullet from a Bullet.
        bullet.localPosition = target.localPosition;
        auto& box = bullet.addComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {0.2f, 0.2f};
        level.e.frames(3);
        EXPECT_EQ(level.score->myScore, c.shotDown ? 100 : 0);
        // The reference may still be read here because a shot-down obstacle is first switched off
        // and only removed later. After the 90 frames below it may be gone, so that check searches
        // by name.
        EXPECT_EQ(target.activeSelf(), !c.shotDown);
        std::vector<std::string> kills; // every scoring step also counts toward Longevity
        for (const std::string& name : level.achievements)
            if (!name.starts_with("Longevity")) kills.push_back(name);
        EXPECT_EQ(kills, c.achievements);
        level.e.frames(90);
        EXPECT_EQ(level.e.world().find(c.obstacle) == nullptr, c.shotDown) << "a shot-down obstacle is removed";
    }
}

// The drop of a shot-down enemy by its look, through the level's own template.
TEST(Hostiles, PlayAndEarnDropsAPickupChosenByTheLookAndOtherModesNone) {
    const struct {
        const char* mode;
        int look;
        const char* drop; // empty: none
    } cases[] = {{"play&earn", 1, "ShieldPickup"},
                 {"play&earn", 0, "DronePickup"},
                 {"play&earn", 3, "LifeHeart"},
                 {"play&earn", 28, ""},
                 {"freemode", 3, ""},
                 {"megamode", 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " look " + std::to_string(c.look));
        Level level({}, c.mode);
        engine::Object& enemy = level.e.world().instantiate(level.spawner->SpawnObjects.at(1), {0, kHigh, 0});
        // The look is set after this first frame, so a value assigned during the frame cannot
        // replace the one under test.
        level.e.frame();
        auto* flying = enemy.getComponent<SpaceBullets>();
        flying->checker = c.look;
        // The effect is called directly, with no bullet involved, so the drop depends on the mode
        // and the look alone.
        flying->DieEffect();
        EXPECT_NE(level.e.world().find("EnemyExplosion"), nullptr);
        // All three pickups are looked up each time: the expected one must exist and the other two
        // must not. An empty drop matches none of the names, so then all three must be missing.
        for (const char* drop : {"ShieldPickup", "DronePickup", "LifeHeart"})
            EXPECT_EQ(level.e.world().find(drop) != nullptr, std::string(drop) == c.drop) << drop;
        level.e.frames(60 * 3);
        EXPECT_EQ(level.e.world().find("EnemyExplosion"), nullptr) << "the effect lasts 2 s";
    }
}

// The level's floor strip jumps back by one repeat once it is past -3.9, then moves on; in Dead it stays.
TEST(Scenery, TheFloorStripJumpsBackPastItsRepeatAndStopsAtDeath) {
    // The strip moves 1 unit a second, 1/60 a frame. From -3.95 it jumps to 0 and ends at about
    // -0.0167, while from -3.85 it only moves on to about -3.867.
    const struct {
        float x;
        bool dead;
        float after; // before this frame's move
    } cases[] = {{-3.95f, false, 0}, {-3.85f, false, -3.85f}, {-1, false, -1}, {-3.95f, true, -3.95f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << (c.dead ? " dead" : ""));
        Level level;
        engine::Object* strip = level.e.world().find("FloorStrip");
        ASSERT_NE(strip, nullptr);
        if (c.dead) quorzy::GameStateManager::GameState = quorzy::GameState::Dead;
        strip->localPosition.x = c.x;
        level.e.frame();
        EXPECT_NEAR(strip->localPosition.x, c.after - (c.dead ? 0.0f : 1.0f / 60), 1e-5);
        // GameState is static and outlives the Level, so Dead would otherwise carry over into the
        // next case or test.
        quorzy::GameStateManager::GameState = quorzy::GameState::Intro;
    }
}

// The zone and the thing are both left at the origin, so they overlap from the start and the tag
// alone decides the result.
TEST(Hostiles, TheCleanUpZoneRemovesObstaclesGapsAndPeanutsOnly) {
    for (const char* tag : {"Enemy", "Pipeblank", "peanut", "Untagged"}) {
        SCOPED_TRACE(tag);
        testing_support::HeadlessEngine e;
        engine::Object& zone = e.world().create("Zone");
        auto& area = zone.addComponent<engine::BoxCollider>();
        area.isTrigger = true;
        zone.addComponent<quorzy::PipeDestroyerScript>();
        engine::Object& thing = e.world().create("Thing");
        thing.tag = tag;
        thing.addComponent<engine::BoxCollider>().isTrigger = true;
        // The thing must survive half a second of contact and, unless it is Untagged, be gone
        // after one and a half, which brackets the grace time from both sides.
        e.frames(30);
        EXPECT_NE(e.world().find("Thing"), nullptr) << "1 s grace";
        e.frames(60);
        EXPECT_EQ(e.world().find("Thing") == nullptr, std::string(tag) != "Untagged");
    }
}

} // namespace
