#pragma once
// Pieces of the main menu's panels: a modal panel (a dimmed full-screen root that blocks what lies below,
// with a framed card), a text input field, a message panel with one or two buttons, and a "coming soon"
// placeholder with Back.
#include "engine/core/Math.h"
#include "menu/MenuPanel.h"
#include "scenes/UiBuilders.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Object;
class UIButton;
class UIInputField;
class World;
} // namespace engine

namespace quorzy {
class MainMenuScript;
}

namespace quorzy::scenes {

// The root is registered with the menu under `id` and starts hidden; returns the card.
engine::Object& makePanel(engine::World& world, engine::Object& canvas, MainMenuScript& menu, MenuPanelId id,
                          engine::Vec2 size, const std::string& title);
engine::UIInputField& makeField(engine::World& world, engine::Object& parent, std::string name, const Placement& at,
                                std::string placeholder, bool masked = false);

struct PanelButton {
    std::string name, label;
    std::function<void()> onClick;
};
// Buttons side by side, centred on the point `anchorY` down `parent`, `spacing` apart; in the order given.
std::vector<engine::UIButton*> makeButtonRow(engine::World& world, engine::Object& parent, float anchorY, float spacing,
                                             engine::Vec2 size, const std::vector<PanelButton>& buttons);
// A card with a message line and its buttons in a row along the bottom; returns the message text.
engine::UIText& makeMessagePanel(engine::World& world, engine::Object& canvas, MainMenuScript& menu, MenuPanelId id,
                                 const std::string& title, const std::string& message,
                                 const std::vector<PanelButton>& buttons);
// A placeholder for a panel that arrives later: its title, a line that it is coming, and Back.
engine::Object& makeComingPanel(engine::World& world, engine::Object& canvas, MainMenuScript& menu, MenuPanelId id,
                                const std::string& title, std::function<void()> onBack);

} // namespace quorzy::scenes
