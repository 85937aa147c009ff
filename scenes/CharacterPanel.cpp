/*
 * Builds the characters panel: a card with a peanut count, a row of slots and a back button. The
 * slots fill the lists of a CharacterSelection component, which is placed on the panel object
 * itself. Those lists run in parallel and are indexed by character, so slots must be built in
 * ascending order with one entry in each list. Button presses go back to that component through
 * captured references.
 */
#include "scenes/CharacterPanel.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "menu/CharacterSelection.h"
#include "menu/MainMenuScript.h"
#include "scenes/CharacterArt.h"
#include "scenes/MenuPanelBuilders.h"
#include "scenes/TextColors.h"

#include <string>

namespace quorzy::scenes {

namespace {

using engine::Object;

constexpr engine::Vec2 kCardSize{1180, 600};
constexpr engine::Vec2 kSlotSize{164, 320};
constexpr engine::Vec2 kPortraitSize{150, 128};
// Six slots take 5 * 178 + 164 = 1054, which fits the card's width of 1180. Another character
// needs these sizes checked again.
constexpr float kSlotSpacing = 178;
constexpr engine::Color kSlotBack{0.05f, 0.04f, 0.12f, 0.55f};

// Joins a name around an index: "SelectCharacter", 2 and "Button" give "SelectCharacter2Button".
std::string numbered(const char* stem, int i, const char* suffix = "") { return stem + std::to_string(i) + suffix; }

// One character's slot, its parts entered into the selection's lists. Character 0 comes unlocked.
void buildSlot(engine::World& world, Object& card, CharacterSelection& selection, int i) {
    // Centres the row on the card: with six characters, slot 0 sits at 178 * (0 - 2.5) = -445 and
    // slot 5 at 445.
    const float x = kSlotSpacing * (static_cast<float>(i) - static_cast<float>(kCharacterCount - 1) / 2);
    Object& slot =
        makeImage(world, card, numbered("CharacterSlot", i), {{0.5f, 0.5f}, {x, 10}, kSlotSize}, "", kSlotBack);
    Object& mark =
        makeImage(world, slot, numbered("CharacterMark", i), {{0.5f, 0.5f}, {}, kSlotSize}, "ui/character_mark");
    // Built hidden; the selection receives its address below.
    mark.setActive(false);
    Object& portrait =
        makeImage(world, slot, numbered("SelectCharacter", i, "Button"), {{0.5f, 0}, {0, 86}, kPortraitSize},
                  std::string(kCharacters[static_cast<std::size_t>(i)].sprite));
    auto& select = portrait.addComponent<engine::UIButton>();
    select.onClick = [&selection, i] { selection.SelectCharacter(i); };
    makeText(world, slot, numbered("CharacterName", i), {{0.5f, 0}, {0, 178}, {kSlotSize.x - 12, 36}},
             std::string(kCharacters[static_cast<std::size_t>(i)].name), 28, kCreamText);
    selection.playersMark.push_back(&mark);
    selection.selectButton.push_back(&select);
    if (i == 0) {
        // Null entries hold character 0's place, so that index i still means character i in both
        // lists. Code that walks them has to expect null.
        selection.lockImage.push_back(nullptr);
        selection.requiredValueButton.push_back(nullptr);
        return;
    }
    // Drawn over the picture, so a locked character's picture takes no press.
    selection.lockImage.push_back(
        &makeImage(world, slot, numbered("CharacterLock", i), {{0.5f, 0}, {0, 86}, kPortraitSize}, "ui/lock"));
    // The label is built from the selection's own price constant, so the two cannot drift apart.
    selection.requiredValueButton.push_back(&makeButton(
        world, slot, numbered("UnlockCharacter", i, "Button"), {{0.5f, 1}, {0, -56}, {150, 60}},
        std::to_string(CharacterSelection::kPrice) + " peanuts", [&selection, i] { selection.UnlockCharacter(i); }));
}

} // namespace

void buildCharacterPanel(engine::World& world, Object& canvas, MainMenuScript& menu) {
    // The panel is made first, because the next line finds it through the menu's panel list.
    Object& card = makePanel(world, canvas, menu, MenuPanelId::charactersPanel, kCardSize, "Characters");
    auto& selection = menu.panels[MenuPanelId::charactersPanel]->addComponent<CharacterSelection>();
    selection.click = {menu.Click};
    selection.peanuts =
        &makeText(world, card, "CharacterPeanutsText", {{0.5f, 0}, {0, 100}, {600, 40}}, "", 30, kGoldText);
    for (int i = 0; i < kCharacterCount; ++i) buildSlot(world, card, selection, i);
    makeButton(world, card, "CharactersBackButton", {{0.5f, 1}, {0, -52}, {240, 68}}, "Back",
               [&menu] { menu.OnClick_CharacterCloseButton(); });
}

} // namespace quorzy::scenes
