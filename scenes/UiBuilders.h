#pragma once
// Small builders for the screen-space UI the scenes put together.
#include "engine/core/Math.h"
#include "engine/ui/UI.h"

#include <functional>
#include <string>

namespace engine {
class Object;
class World;
} // namespace engine

namespace quorzy::scenes {

struct Placement {
    engine::Vec2 anchor{0.5f, 0.5f};
    engine::Vec2 offset;
    engine::Vec2 size{100, 100};
    engine::Vec2 pivot{0.5f, 0.5f};
};

// A full-screen root that every other element of a scene hangs from.
engine::Object& makeCanvas(engine::World& world);
engine::Object& makeImage(engine::World& world, engine::Object& parent, std::string name, const Placement& at,
                          std::string sprite, engine::Color color = {});
engine::UIText& makeText(engine::World& world, engine::Object& parent, std::string name, const Placement& at,
                         std::string text, int fontSize, engine::Color color = {},
                         engine::DrawCommand::Align align = engine::DrawCommand::Align::Center);
engine::Object& makeButton(engine::World& world, engine::Object& parent, std::string name, const Placement& at,
                           std::string label, std::function<void()> onClick);

} // namespace quorzy::scenes
