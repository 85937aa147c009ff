// A shadow player's flight in a real headless engine, frame by frame.
#include "engine/core/Object.h"
#include "multiplayer/ShadowPlayersMovement.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr double kDt = 0.02;

struct ShadowFlight : ::testing::Test {
    testing_support::HeadlessEngine engine;
    engine::Object& camera = engine.world().create("Camera");
    engine::Object& slot = engine.world().create("Shadow");
    quorzy::ShadowPlayersMovement& shadow = slot.addComponent<quorzy::ShadowPlayersMovement>();

    ShadowFlight() {
        shadow.cam = &camera;
        slot.localPosition = {0, 0, 3};
    }
};

TEST_F(ShadowFlight, FallsFromTheFloorThenFlapsOnceASecondAndStaysBetweenTheLimits) {
    engine.frame({}, kDt);
    EXPECT_NEAR(shadow.verticalVelocity, -0.196f, 1e-5);
    EXPECT_EQ(shadow.currentHeight, 0);

    // The speed keeps falling until a full second has gathered; that frame flaps and rises 0.1.
    int frame = 1;
    while (shadow.verticalVelocity < 0 && frame < 60) {
        engine.frame({}, kDt);
        ++frame;
    }
    EXPECT_NEAR(frame * kDt, 1.0, kDt + 1e-6);
    EXPECT_EQ(shadow.verticalVelocity, 5);
    EXPECT_NEAR(shadow.currentHeight, 0.1f, 1e-5);
    EXPECT_EQ(shadow.timeSinceLastFlap, 0);

    float highest = 0;
    for (int i = 0; i < 500; ++i) {
        camera.localPosition.x += 0.05f;
        engine.frame({}, kDt);
        highest = std::max(highest, shadow.currentHeight);
        ASSERT_GE(shadow.currentHeight, 0);
        ASSERT_LE(shadow.currentHeight, shadow.maxFlapHeight);
        ASSERT_EQ(slot.position().x, camera.position().x);
        ASSERT_EQ(slot.position().y, shadow.currentHeight);
        ASSERT_EQ(slot.position().z, 3);
    }
    EXPECT_EQ(highest, shadow.maxFlapHeight); // a flap of 5 units/s reaches the limit
}

} // namespace
