// The bullet-pattern emitter: a shown emitter fires its pattern at its cadence, a hidden one does not,
// and every bullet is destroyed again.
#include "tests/support/EngineFixture.h"

#include "engine/core/Object.h"
#include "engine/emitter/Emitter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<engine::EmitterBullet*> bullets(engine::World& world) {
    return world.findComponents<engine::EmitterBullet>();
}

// The result lies between -180 and 180, so straight down reads as -90 and not 270.
float degreesOf(engine::Vec2 v) { return std::atan2(v.y, v.x) * 180.0f / 3.14159265f; }

// The outer shots sit half the spread to either side of the aim, with equal steps between: three
// shots over 20 degrees around 180 give 170, 180 and 190. A single shot has no steps and goes
// along the aim.
TEST(Emitter, AVolleySpreadsItsShotsEvenlyAroundTheAim) {
    const struct {
        int shots;
        float spread;
        float aim;
        std::vector<float> angles;
    } cases[] = {{1, 30, 0, {0}}, {3, 20, 180, {170, 180, 190}}, {5, 40, 90, {70, 80, 90, 100, 110}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shots << " shots over " << c.spread);
        testing_support::HeadlessEngine e;
        auto& emitter = e.world().create("Gun").addComponent<engine::Emitter>();
        // The numbers after the aim are seconds between volleys, speed and bullet lifetime. Ten
        // seconds between volleys means the one frame below fires exactly once.
        emitter.pattern = {
            c.shots, c.spread, c.aim, 10, 4, 1, [](engine::World& w) -> engine::Object& { return w.create("Shot"); }};
        e.frame();
        const auto fired = bullets(e.world());
        ASSERT_EQ(fired.size(), c.angles.size());
        for (std::size_t i = 0; i < fired.size(); ++i) {
            // Vectors are compared instead of angles because 190 degrees would come back from
            // atan2 as -170.
            const engine::Vec2 expected = engine::rotated({4, 0}, c.angles[i]);
            EXPECT_NEAR(fired[i]->velocity.x, expected.x, 1e-4);
            EXPECT_NEAR(fired[i]->velocity.y, expected.y, 1e-4);
        }
    }
}

TEST(Emitter, FiresAtItsCadenceOnlyWhileShownAndAimsAtItsTarget) {
    testing_support::HeadlessEngine e;
    engine::Object& gun = e.world().create("Gun");
    engine::Object& target = e.world().create("Target");
    target.localPosition = {0, -5, 0};
    auto& emitter = gun.addComponent<engine::Emitter>();
    emitter.pattern = {1, 0, 0, 0.45f, 2, 0.5f, [](engine::World& w) -> engine::Object& { return w.create("Shot"); }};
    emitter.aimAt = &target;
    // Forty frames are about 0.67 s. The third volley is not due until 0.9 s, and the second
    // bullet is only about 0.2 s old, so it alone is still alive.
    e.frames(40); // volleys in the first frame and 0.45 s later
    EXPECT_EQ(emitter.volleysFired(), 2u);
    ASSERT_FALSE(bullets(e.world()).empty());
    EXPECT_NEAR(degreesOf(bullets(e.world()).back()->velocity), -90, 1e-3);
    EXPECT_EQ(bullets(e.world()).size(), 1u) << "the first bullet's 0.5 s are over";

    gun.setActive(false);
    // Two seconds pass while the gun is hidden. Its last bullet still runs out its lifetime, and
    // the volleys skipped meanwhile are not made up for: only one follows when the gun is shown.
    e.frames(120);
    EXPECT_EQ(emitter.volleysFired(), 2u) << "a hidden emitter does not fire";
    EXPECT_TRUE(bullets(e.world()).empty());
    gun.setActive(true);
    e.frames(2);
    EXPECT_EQ(emitter.volleysFired(), 3u) << "shown again, it fires at once";
}

TEST(Emitter, BulletsMoveStraightAtTheirSpeed) {
    testing_support::HeadlessEngine e;
    auto& emitter = e.world().create("Gun").addComponent<engine::Emitter>();
    emitter.pattern = {1, 0, 0, 100, 3, 5, [](engine::World& w) -> engine::Object& { return w.create("Shot"); }};
    // One frame fires and sixty more move the shot at 3 units per second, hence 3 units. The
    // tolerance of 0.06 is just over one frame's step of 0.05.
    e.frames(61);
    const engine::Object* shot = e.world().find("Shot");
    ASSERT_NE(shot, nullptr);
    EXPECT_NEAR(shot->position().x, 3, 0.06);
    EXPECT_NEAR(shot->position().y, 0, 1e-5);
}

} // namespace
