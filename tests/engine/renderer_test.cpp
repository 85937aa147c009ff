// The world's sprites reach the draw list in view only, by sort order and, within an order, as created.
#include "engine/platform/Application.h"
#include "engine/render/Render.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Renderer, DrawsSpritesInViewByOrderThenByCreation) {
    testing_support::HeadlessEngine e;
    engine::World& world = e.world();
    world.create("Camera").addComponent<engine::Camera>().orthographicSize = 5; // 10 units high, 20 wide
    std::vector<std::string> expected[3];
    for (int i = 0; i < 60; ++i) {
        // Every fourth sprite lies past the view's edge, by more than its diagonal reaches.
        const bool inView = i % 4 != 3;
        engine::Object& o = world.create("Sprite");
        o.setPosition({inView ? static_cast<float>(i % 19) - 9.5f : (i % 8 == 3 ? 11.2f : -11.2f), 0, 0});
        auto& sprite = o.addComponent<engine::SpriteRenderer>();
        sprite.sprite = std::to_string(i);
        sprite.sortOrder = (i * 7) % 3;
        if (inView) expected[sprite.sortOrder].push_back(sprite.sprite);
    }
    engine::NullRenderBackend backend;
    engine::Renderer renderer(backend);
    const engine::RenderList& list = renderer.build(world, engine::Screen{200, 100, 96});
    std::vector<std::string> drawn, inOrder;
    for (std::size_t i = 0; i < list.worldCommands; ++i) drawn.push_back(list.commands[i].asset);
    for (const auto& order : expected) inOrder.insert(inOrder.end(), order.begin(), order.end());
    EXPECT_EQ(inOrder, drawn);
}

} // namespace
