// The view at every window shape: the avatar stays inside it, also after swipes, and the shapes the
// phone and tablet fits were made for keep their offsets.
#include "tests/support/EngineFixture.h"

#include "engine/core/Object.h"
#include "engine/platform/Application.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneManager.h"
#include "game/CameraFollow.h"
#include "game/ZerazuScript.h"
#include "scenes/SceneTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using quorzy::CameraFollow;

struct Shape {
    const char* what;
    int width, height;
    float dpi;
    float aheadAfterSwipe; // where the camera stands ahead of the avatar; 0: only inside the view
};

TEST(View, TheAvatarStaysInsideTheViewAtEveryWindowShape) {
    const Shape shapes[] = {
        {"phone landscape 2400x1080", 2400, 1080, 400, 3.0f},
        {"tablet 1920x1080", 1920, 1080, 300, 3.0f},
        {"desktop 1280x720", 1280, 720, 96, 3.0f},
        {"4:3 phone", 1024, 768, 250, 0},
        {"portrait phone", 1080, 2400, 400, 0},
        {"portrait tablet", 1536, 2048, 264, 0},
        {"square window", 900, 900, 96, 0},
        {"a narrow strip", 200, 1200, 96, 0},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        testing_support::HeadlessEngine e;
        e->screen() = {shape.width, shape.height, shape.dpi};
        quorzy::scenes::registerAll(e->scenes());
        e->scenes().loadNow(quorzy::scenes::kLevel.name);
        engine::InputFrame tap;
        tap.pointerPressed = true;
        e.frame(tap);
        engine::Object& camera = *e.world().find("Main Camera");
        const engine::Object& avatar = quorzy::ZerazuScript::instance->object();
        const float halfWidth = camera.getComponent<engine::Camera>()->orthographicSize *
                                static_cast<float>(shape.width) / static_cast<float>(shape.height);
        const float inside = halfWidth - 0.35f * avatar.lossyScale().x;
        auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            const float ahead = camera.position().x - avatar.position().x;
            EXPECT_LE(std::abs(ahead), std::max(0.0f, inside) + 1e-4f);
        };
        check("at the start");
        if (shape.aheadAfterSwipe > 0) {
            EXPECT_NEAR(camera.position().x - avatar.position().x, 2.5f, 1e-4f);
        }
        // Swipes shift the view ahead as far as it goes, then back past its start.
        for (const engine::Key key : {engine::Key::Left, engine::Key::Right}) {
            engine::InputFrame swipe;
            swipe.keysPressed = {key};
            e.frame(swipe);
            for (int frame = 0; frame < 70; ++frame) {
                e.frame();
                check(key == engine::Key::Left ? "shifting ahead" : "shifting back");
            }
            if (key == engine::Key::Left && shape.aheadAfterSwipe > 0) {
                EXPECT_GE(camera.position().x - avatar.position().x, shape.aheadAfterSwipe) << "the shift reaches 3";
            }
        }
    }
}

} // namespace
