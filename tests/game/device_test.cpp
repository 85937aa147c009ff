// The phone/tablet rule and the view size it gives.
#include "tests/support/EngineFixture.h"

#include "engine/core/Object.h"
#include "engine/platform/Application.h"
#include "game/CameraFollow.h"

#include <gtest/gtest.h>

namespace {

using quorzy::CameraFollow;

// The diagonal is the pixel diagonal divided by the dpi: 1280x720 has about 1469 pixels, which is
// 15.3 inches at 96 dpi (Tablet) but 3.7 at 400 (Phone). Size only decides when the aspect is not
// already that of a phone, as in the 2400x1080 rows.
TEST(CameraFollow, TheDeviceTypeComesFromTheDiagonalAndTheAspect) {
    const struct {
        int width, height;
        float dpi;
        CameraFollow::device expected;
    } cases[] = {
        {1920, 1080, 300, CameraFollow::device::Tablet}, // 7.3 inches, ratio 1
        {2400, 1080, 100, CameraFollow::device::Phone},  // ratio 2: a phone whatever its size
        {2400, 1080, 500, CameraFollow::device::Phone},
        {1280, 720, 96, CameraFollow::device::Tablet},
        {1280, 720, 400, CameraFollow::device::Phone},   // 3.7 inches
        {1080, 1920, 300, CameraFollow::device::Tablet}, // portrait counts the long side the same
        {1000, 1000, 100, CameraFollow::device::Tablet},
        {1000, 780, 200, CameraFollow::device::Phone}, // 6.3 inches: under the 6.5 bar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "@" + std::to_string(c.dpi));
        testing_support::HeadlessEngine e;
        // The screen is set before the camera exists, because the device type is worked out from
        // it once CameraFollow runs.
        e->screen() = {c.width, c.height, c.dpi};
        engine::Object& camera = e.world().create("camera");
        auto& cameraComponent = camera.addComponent<engine::Camera>();
        auto& follow = camera.addComponent<CameraFollow>();
        // The target is assigned before wakePending(), so the component already has it when it
        // wakes.
        follow.Player = &e.world().create("avatar");
        e.world().wakePending();
        e.frame();
        EXPECT_EQ(follow.GetDeviceType(), c.expected);
        EXPECT_FLOAT_EQ(cameraComponent.orthographicSize, c.expected == CameraFollow::device::Phone ? 2.16f : 3.0f);
    }
}

} // namespace
