#pragma once
// The level's screen-space UI: hearts, peanut counter, MEGA letter slots, the intro and booster panels.
#include <vector>

namespace engine {
class Object;
class UIText;
class World;
} // namespace engine

namespace quorzy::scenes {

struct Theme;

struct Hud {
    engine::Object* introPanel = nullptr;
    engine::Object* heartsParent = nullptr;
    std::vector<engine::Object*> hearts;
    engine::Object* megaPanel = nullptr;
    engine::Object* boosterPanel = nullptr;
    engine::UIText* peanuts = nullptr;
    engine::Object* completionPopup = nullptr;
};

Hud buildHud(engine::World& world, const Theme& theme);

} // namespace quorzy::scenes
