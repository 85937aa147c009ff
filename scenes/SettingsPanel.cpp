#include "scenes/SettingsPanel.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "menu/MainMenuScript.h"
#include "menu/ShopManager.h"
#include "scenes/MenuPanelBuilders.h"
#include "scenes/TextColors.h"

#include <functional>
#include <string>

namespace quorzy::scenes {

namespace {

using engine::Object;
using Align = engine::DrawCommand::Align;

constexpr const char* kPrivacyPolicyLink = "https://quorzy-mellox.example/privacy";
constexpr const char* kTermsAndConditionLink = "https://quorzy-mellox.example/terms";
constexpr engine::Vec2 kLampSize{44, 44};
constexpr engine::Vec2 kToggleButton{150, 62};

struct SettingRow {
    const char* name; // object names start with it: "MusicOn", "MusicOnButton", "MusicOffButton"
    const char* label;
    engine::Object* MainMenuScript::*indicator;
    void (MainMenuScript::*handler)(int);
};

constexpr SettingRow kRows[] = {
    {"Music", "Music", &MainMenuScript::music, &MainMenuScript::MusicButton},
    {"Sound", "Sound", &MainMenuScript::sound, &MainMenuScript::SoundButton},
    {"Bloom", "Bloom", &MainMenuScript::bloom, &MainMenuScript::BloomButton},
    {"Motion", "Motion blur", &MainMenuScript::motion, &MainMenuScript::MotionButton},
};

void buildRow(engine::World& world, Object& card, MainMenuScript& menu, const SettingRow& row, float y) {
    const std::string name = row.name;
    makeText(world, card, name + "Label", {{0.5f, 0}, {-330, y}, {240, 50}, {0, 0.5f}}, row.label, 32, kCreamText,
             Align::Left);
    Object& lamp = makeImage(world, card, name + "Lamp", {{0.5f, 0}, {-40, y}, kLampSize}, "ui/lamp_off");
    // The indicator the menu shows while the setting is on.
    menu.*row.indicator = &makeImage(world, lamp, name + "On", {{0.5f, 0.5f}, {}, kLampSize}, "ui/lamp_on");
    const auto handler = row.handler;
    makeButton(world, card, name + "OnButton", {{0.5f, 0}, {100, y}, kToggleButton}, "On",
               [&menu, handler] { (menu.*handler)(0); });
    makeButton(world, card, name + "OffButton", {{0.5f, 0}, {265, y}, kToggleButton}, "Off",
               [&menu, handler] { (menu.*handler)(1); });
}

} // namespace

void buildSettingsPanel(engine::World& world, Object& canvas, MainMenuScript& menu) {
    Object& card = makePanel(world, canvas, menu, MenuPanelId::settingPanel, {820, 580}, "Settings");
    float y = 135;
    for (const SettingRow& row : kRows) {
        buildRow(world, card, menu, row, y);
        y += 80;
    }
    makeButton(world, card, "PolicyButton", {{0.3f, 1}, {0, -60}, {300, 68}}, "Privacy & terms",
               [&menu] { menu.setPanel(MenuPanelId::policyPanel, true); });
    makeButton(world, card, "SettingsBackButton", {{0.7f, 1}, {0, -60}, {240, 68}}, "Back",
               [&menu] { menu.OnClick_CloseSettingBtn(); });
}

void buildPolicyPanel(engine::World& world, Object& canvas, MainMenuScript& menu) {
    Object& card = makePanel(world, canvas, menu, MenuPanelId::policyPanel, {760, 440}, "Privacy and terms");
    auto& shop = menu.panels[MenuPanelId::policyPanel]->addComponent<ShopManager>();
    const engine::Preferences& prefs = world.engine().prefs();
    shop.privacyPolicyLink = prefs.getString(ShopManager::kPrivacyPolicyLinkKey, kPrivacyPolicyLink);
    shop.termsAndConditionLink = prefs.getString(ShopManager::kTermsAndConditionLinkKey, kTermsAndConditionLink);
    shop.peanuts = &makeText(world, card, "PolicyPeanutsText", {{0.5f, 0}, {0, 120}, {600, 44}}, "", 32, kGoldText);
    makeButtonRow(world, card, 0.55f, 330, {300, 72},
                  {{"PrivacyPolicyButton", "Privacy policy", [&shop] { shop.PrivacyPolicy(); }},
                   {"TermsButton", "Terms of service", [&shop] { shop.TermsAndCondition(); }}});
    makeButton(world, card, "PolicyBackButton", {{0.5f, 1}, {0, -56}, {240, 68}}, "Back",
               [&menu] { menu.setPanel(MenuPanelId::policyPanel, false); });
}

} // namespace quorzy::scenes
