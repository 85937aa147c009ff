/*
 * Lays out the settings card and the policy card from tables of rows, so a new setting is mostly a
 * new table entry. Two kinds of On/Off row share buildRow and one running row number: the menu's
 * own toggles go through handler methods of MainMenuScript and fill its indicator pointers, the
 * others save straight to a key and get a SettingLamp. Key-binding buttons and the way out follow
 * below the rows. Click handlers hold references to the menu and to components built here, so
 * those must outlive the buttons.
 */
#include "scenes/SettingsPanel.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/KeyBindings.h"
#include "engine/platform/Preferences.h"
#include "menu/KeyBindingButton.h"
#include "menu/MainMenuScript.h"
#include "menu/SettingLamp.h"
#include "menu/ShopManager.h"
#include "names/SavedKeys.h"
#include "scenes/MenuPanelBuilders.h"
#include "scenes/TextColors.h"

#include <functional>
#include <string>

namespace quorzy::scenes {

namespace {

using engine::Object;
using Align = engine::DrawCommand::Align;

// Both links are only fallbacks: buildPolicyPanel looks for a saved preference first.
constexpr const char* kPrivacyPolicyLink = "https://quorzy-mellox.example/privacy";
constexpr const char* kTermsAndConditionLink = "https://quorzy-mellox.example/terms";
constexpr engine::Vec2 kLampSize{44, 44};
constexpr engine::Vec2 kToggleButton{120, 54};
// Two columns of rows, centred this far left and right of the card's middle.
constexpr float kColumnX[] = {-300, 300};
constexpr float kFirstRowY = 120;
constexpr float kRowSpacing = 64;
// Two columns of six give twelve places. The two tables below use eleven; a thirteenth row would
// read past the end of kColumnX.
constexpr int kRowsPerColumn = 6;

// The four toggles the menu controller saves and lights itself.
struct ToggleRow {
    const char* name; // object names start with it: "MusicOn", "MusicOnButton", "MusicOffButton"
    const char* label;
    // Pointers to members let one loop fill a different field and call a different method of the
    // menu for each row.
    engine::Object* MainMenuScript::*indicator;
    void (MainMenuScript::*handler)(int);
};

constexpr ToggleRow kToggles[] = {
    {"Music", "Music", &MainMenuScript::music, &MainMenuScript::MusicButton},
    {"Sound", "Sound", &MainMenuScript::sound, &MainMenuScript::SoundButton},
    {"Bloom", "Bloom", &MainMenuScript::bloom, &MainMenuScript::BloomButton},
    {"Motion", "Motion blur", &MainMenuScript::motion, &MainMenuScript::MotionButton},
};

// The settings that make the game playable for more people; each lamp lights itself (SettingLamp).
struct PlayRow {
    const char* name;
    const char* label;
    std::string_view key;
    int onValue; // what On saves; Off saves the other of 0 and 1
};

// These rows follow the four toggles, so the first one takes place 4. The last two save 0 for On,
// which means their stored 1 stands for off.
constexpr PlayRow kPlayRows[] = {
    {"HoldToRise", "Hold to rise", keys::kHoldToRise, 1},
    {"AssistSpeed", "Assist speed", keys::kAssistSpeed, 1},
    {"ReducedMotion", "Reduced motion", keys::kReducedMotion, 1},
    {"FocusPause", "Pause when away", keys::kFocusPause, 1},
    {"LargerText", "Larger text", keys::kLargerText, 1},
    {"Controllers", "Controllers", keys::kControllerToggle, 0},
    {"Ghost", "Ghost run", keys::kGhostToggle, 0},
};

// A row's label, lamp, and On and Off buttons, which save `onValue` and its opposite; returns the lit lamp.
Object& buildRow(engine::World& world, Object& card, const std::string& name, const char* label, engine::Vec2 at,
                 int onValue, std::function<void(int)> save) {
    // Offsets count from the column's centre. In the left column (-300) the label starts at -570,
    // its pivot being on its left edge, and the Off button ends at -25, so the row stays inside
    // its half of the 1200-wide card.
    makeText(world, card, name + "Label", {{0.5f, 0}, {at.x - 270, at.y}, {230, 46}, {0, 0.5f}}, label, 28, kCreamText,
             Align::Left);
    Object& lamp = makeImage(world, card, name + "Lamp", {{0.5f, 0}, {at.x - 10, at.y}, kLampSize}, "ui/lamp_off");
    // The lit image is a child of the dark one with the same centre and size, so it covers the
    // dark lamp while shown.
    Object& lit = makeImage(world, lamp, name + "On", {{0.5f, 0.5f}, {}, kLampSize}, "ui/lamp_on");
    // Each button keeps its own copy of `save`, as the parameter is gone once this function
    // returns.
    makeButton(world, card, name + "OnButton", {{0.5f, 0}, {at.x + 85, at.y}, kToggleButton}, "On",
               [save, onValue] { save(onValue); });
    // 1 - onValue swaps 0 and 1: a row with onValue 1 saves 0 here, a row with onValue 0 saves 1.
    makeButton(world, card, name + "OffButton", {{0.5f, 0}, {at.x + 215, at.y}, kToggleButton}, "Off",
               [save, onValue] { save(1 - onValue); });
    return lit;
}

// The keys of play, rebound by position; each button names its key.
struct KeyRow {
    const char* name;
    const char* caption;
    std::string_view key;
    int defaultCode;
};

constexpr KeyRow kKeyRows[] = {
    {"TapKeyButton", "Tap", keys::kTapKey, engine::KeyBindings::kSpace},
    {"SwipeLeftKeyButton", "Swipe ahead", keys::kSwipeLeftKey, engine::KeyBindings::kLeft},
    {"SwipeRightKeyButton", "Swipe back", keys::kSwipeRightKey, engine::KeyBindings::kRight},
};
// The sixth row's buttons end at 440 + 27 = 467 and the bottom buttons start at 660 - 56 - 34 =
// 570. Key buttons centred on 520 cover 491 to 549 and fit between them.
constexpr float kKeyRowY = 520;
// Three buttons centred on -380, 0 and 380 leave gaps of 20 between widths of 360. A fourth would
// fall outside the card.
constexpr float kKeySpacing = 380;
constexpr engine::Vec2 kKeyButton{360, 58};

void buildKeyRows(engine::World& world, Object& card) {
    float x = -kKeySpacing;
    for (const KeyRow& row : kKeyRows) {
        // Text and click handler stay empty here because both belong to the binding component,
        // which can only be added once the button exists.
        Object& button = makeButton(world, card, row.name, {{0.5f, 0}, {x, kKeyRowY}, kKeyButton}, "", {});
        auto& binding = button.addComponent<KeyBindingButton>();
        binding.key = std::string(row.key);
        binding.defaultCode = row.defaultCode;
        binding.caption = row.caption;
        // makeButton names its text child after the button plus "Label". The result is used
        // without a check, so the two names have to stay in step.
        binding.label = button.findChild(std::string(row.name) + "Label")->getComponent<engine::UIText>();
        button.getComponent<engine::UIButton>()->onClick = [&binding] { binding.listen(); };
        x += kKeySpacing;
    }
}

engine::Vec2 rowPlace(int row) {
    // Fills the left column from the top, then the right one. Row 7 gives column 1 and position 1
    // in it, so x = 300 and y = 120 + 64 = 184.
    return {kColumnX[row / kRowsPerColumn], kFirstRowY + kRowSpacing * static_cast<float>(row % kRowsPerColumn)};
}

} // namespace

void buildSettingsPanel(engine::World& world, Object& canvas, MainMenuScript& menu) {
    Object& card = makePanel(world, canvas, menu, MenuPanelId::settingPanel, {1200, 660}, "Settings");
    int row = 0;
    for (const ToggleRow& toggle : kToggles) {
        // A copy of the member pointer, so that the click handler holds the value itself and not
        // the loop variable.
        const auto handler = toggle.handler;
        // The indicator the menu shows while the setting is on.
        menu.*toggle.indicator = &buildRow(world, card, toggle.name, toggle.label, rowPlace(row++), 0,
                                           [&menu, handler](int value) { (menu.*handler)(value); });
    }
    for (const PlayRow& play : kPlayRows) {
        // The view may be copied into the click handler because the constexpr table can only refer
        // to text that lasts for the whole program.
        const std::string_view key = play.key;
        Object& lit = buildRow(world, card, play.name, play.label, rowPlace(row++), play.onValue,
                               [&menu, key](int value) { menu.saveToggle(key, value); });
        // The component goes on the dark lamp, the parent of the image buildRow returned. Its
        // onValue must be the row's own, or the lamp would show the opposite of what the buttons
        // save.
        auto& lamp = lit.parent()->addComponent<SettingLamp>();
        lamp.key = std::string(key);
        lamp.onValue = play.onValue;
        lamp.lit = &lit;
    }
    buildKeyRows(world, card);
    makeButton(world, card, "PolicyButton", {{0.3f, 1}, {0, -56}, {300, 68}}, "Privacy & terms",
               [&menu] { menu.setPanel(MenuPanelId::policyPanel, true); });
    makeButton(world, card, "SettingsBackButton", {{0.7f, 1}, {0, -56}, {240, 68}}, "Back",
               [&menu] { menu.OnClick_CloseSettingBtn(); });
}

void buildPolicyPanel(engine::World& world, Object& canvas, MainMenuScript& menu) {
    Object& card = makePanel(world, canvas, menu, MenuPanelId::policyPanel, {760, 440}, "Privacy and terms");
    // The shop component goes on the panel object, not on the card. makePanel has to come first,
    // as the menu's entry for this panel is used at once.
    auto& shop = menu.panels[MenuPanelId::policyPanel]->addComponent<ShopManager>();
    const engine::Preferences& prefs = world.engine().prefs();
    shop.privacyPolicyLink = prefs.getString(ShopManager::kPrivacyPolicyLinkKey, kPrivacyPolicyLink);
    shop.termsAndConditionLink = prefs.getString(ShopManager::kTermsAndConditionLinkKey, kTermsAndConditionLink);
    // The text starts empty; the shop component gets the pointer through which to fill it.
    shop.peanuts = &makeText(world, card, "PolicyPeanutsText", {{0.5f, 0}, {0, 120}, {600, 44}}, "", 32, kGoldText);
    makeButtonRow(world, card, 0.55f, 330, {300, 72},
                  {{"PrivacyPolicyButton", "Privacy policy", [&shop] { shop.PrivacyPolicy(); }},
                   {"TermsButton", "Terms of service", [&shop] { shop.TermsAndCondition(); }}});
    makeButton(world, card, "PolicyBackButton", {{0.5f, 1}, {0, -56}, {240, 68}}, "Back",
               [&menu] { menu.setPanel(MenuPanelId::policyPanel, false); });
}

} // namespace quorzy::scenes
