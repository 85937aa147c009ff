/*
 * Supplies the shared pieces of the menu's panels: a hidden, dimmed root with a card on it, input
 * fields, rows of buttons and ready message panels. The pieces build on each other:
 * makeComingPanel calls makeMessagePanel, which takes its shell from makePanel and its buttons
 * from makeButtonRow. Content goes on the card, while showing and hiding goes through the root,
 * which is kept in menu.panels under the panel's id.
 */
#include "scenes/MenuPanelBuilders.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/UIInputField.h"
#include "menu/MainMenuScript.h"
#include "scenes/TextColors.h"

namespace quorzy::scenes {

namespace {
constexpr engine::Color kDim{0.02f, 0.02f, 0.08f, 0.6f};
constexpr engine::Color kFieldBack{0.05f, 0.04f, 0.12f, 0.85f};
constexpr float kButtonHeight = 76;
} // namespace

// Returns the card, not the root. A second call with the same id would replace the entry in
// menu.panels.
engine::Object& makePanel(engine::World& world, engine::Object& canvas, MainMenuScript& menu, MenuPanelId id,
                          engine::Vec2 size, const std::string& title) {
    const std::string name = panelName(id);
    engine::Object& root = world.create(name, &canvas);
    auto& rect = root.addComponent<engine::UIRect>();
    rect.stretch = true;
    // Modal together with the stretched rect, so the menu beneath takes no clicks while the panel
    // is open.
    rect.modal = true;
    root.addComponent<engine::UIImage>().color = kDim;
    root.addComponent<MenuPanel>();
    engine::Object& card = makeImage(world, root, name + "Card", {{0.5f, 0.5f}, {}, size}, "ui/panel");
    if (!title.empty())
        makeText(world, card, name + "Title", {{0.5f, 0}, {0, 48}, {size.x - 80, 56}}, title, 42, kGoldText);
    root.setActive(false);
    menu.panels[id] = &root;
    return card;
}

engine::UIInputField& makeField(engine::World& world, engine::Object& parent, std::string name, const Placement& at,
                                std::string placeholder, bool masked) {
    engine::Object& o = makeImage(world, parent, std::move(name), at, "", kFieldBack);
    auto& field = o.addComponent<engine::UIInputField>();
    field.placeholder = std::move(placeholder);
    field.masked = masked;
    field.textColor = kCreamText;
    field.placeholderColor = {kCreamText.r, kCreamText.g, kCreamText.b, 0.45f};
    // Half the field's height, with any fraction cut off: a 60 high field gets size 30.
    field.fontSize = static_cast<int>(at.size.y * 0.5f);
    return field;
}

std::vector<engine::UIButton*> makeButtonRow(engine::World& world, engine::Object& parent, float anchorY, float spacing,
                                             engine::Vec2 size, const std::vector<PanelButton>& buttons) {
    std::vector<engine::UIButton*> made;
    // Centres the row on the parent: four buttons spaced 290 apart start at -435 and follow at
    // -145, 145 and 435. For an empty list the subtraction wraps, but the loop does not run and
    // the value goes unused.
    const float first = -spacing * static_cast<float>(buttons.size() - 1) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        engine::Object& b = makeButton(world, parent, buttons[i].name,
                                       {{0.5f, anchorY}, {first + spacing * static_cast<float>(i), 0}, size},
                                       buttons[i].label, buttons[i].onClick);
        made.push_back(b.getComponent<engine::UIButton>());
    }
    // In the order of `buttons`, which callers rely on when they index the result.
    return made;
}

engine::UIText& makeMessagePanel(engine::World& world, engine::Object& canvas, MainMenuScript& menu, MenuPanelId id,
                                 const std::string& title, const std::string& message,
                                 const std::vector<PanelButton>& buttons) {
    constexpr engine::Vec2 kSize{760, 360};
    engine::Object& card = makePanel(world, canvas, menu, id, kSize, title);
    engine::UIText& text = makeText(world, card, std::string(panelName(id)) + "Message",
                                    {{0.5f, 0.44f}, {}, {kSize.x - 80, 60}}, message, 28, kCreamText);
    // One or two buttons get the full 290; three get 700 / 3, about 233, so the row still fits the
    // card.
    const float spacing = std::min(290.0f, (kSize.x - 60) / static_cast<float>(buttons.size()));
    // The row takes its height as a fraction, so 70 units above the bottom becomes 1 - 70 / 360,
    // about 0.81.
    makeButtonRow(world, card, 1 - 70 / kSize.y, spacing, {spacing - 24, kButtonHeight}, buttons);
    return text;
}

engine::Object& makeComingPanel(engine::World& world, engine::Object& canvas, MainMenuScript& menu, MenuPanelId id,
                                const std::string& title, std::function<void()> onBack) {
    makeMessagePanel(world, canvas, menu, id, title, "Coming soon",
                     {{std::string(panelName(id)) + "Back", "Back", std::move(onBack)}});
    // Returns the root, unlike makePanel, which returns the card.
    return *menu.panels[id];
}

} // namespace quorzy::scenes
