/*
 * Builds the multiplayer lobby as one menu panel whose card holds two sections: the mode choice,
 * shown first, and the room form, which starts hidden. Buttons and submitted fields call the
 * component on their own section, or the menu script for leaving the lobby. The two sections refer
 * to each other, so the mode choice is built first and gets its link to the room form afterwards.
 * A LobbyController on the panel's root then receives both sections and the network controller to
 * use.
 */
#include "scenes/LobbyPanelBuilder.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/UIInputField.h"
#include "menu/MainMenuScript.h"
#include "multiplayer/LobbyPanels.h"
#include "multiplayer/NetworkRunnerController.h"
#include "scenes/MenuPanelBuilders.h"
#include "scenes/MultiplayerTemplates.h"
#include "scenes/TextColors.h"

namespace quorzy::scenes {

namespace {

using engine::Object;
using engine::World;

constexpr engine::Vec2 kCard{980, 600};
constexpr engine::Vec2 kField{460, 60};
constexpr engine::Vec2 kButton{260, 72};
// Room name plus mode stays well inside a session name.
constexpr std::size_t kRoomNameLimit = 40;

// The section stretches over the whole card, so anchors inside it read as if placed on the card,
// and one setActive call switches everything in it.
Object& makeSection(World& world, Object& card, const char* name) {
    Object& section = world.create(name, &card);
    auto& rect = section.addComponent<engine::UIRect>();
    rect.stretch = true;
    return section;
}

// Hands its component back through `out`, because the room section it must point to is built only
// after this returns.
Object& buildModeChoice(World& world, Object& card, MainMenuScript& menu, CreateNickNamePanel*& out) {
    Object& section = makeSection(world, card, "CreateNickNamePanel");
    auto& panel = section.addComponent<CreateNickNamePanel>();
    out = &panel;
    makeText(world, section, "ModeHint", {{0.5f, 0.3f}, {}, {880, 44}}, "Choose how to play together", 30, kCreamText);
    makeButtonRow(world, section, 0.5f, 420, {380, 84},
                  {{"ChallengeButton", "Challenge (5 players)", [&panel] { panel.ChallengeBtn(); }},
                   {"CompanionButton", "Companion (2 players)", [&panel] { panel.CompanionBtn(); }}});
    makeText(world, section, "ModeRules", {{0.5f, 0.66f}, {}, {880, 40}},
             "Challenge: five fly alone, best score wins. Companion: two share a score.", 24, kCreamText);
    makeButton(world, section, "LobbyCloseButton", {{0.5f, 1}, {0, -64}, kButton}, "Back",
               [&menu] { menu.CloseLobbyPanel(); });
    return section;
}

// Needs `modeChoice` to exist already, as the Back button switches to it.
Object& buildRoomPanel(World& world, Object& card, Object& modeChoice) {
    Object& section = makeSection(world, card, "MiddleSectionPanel");
    auto& panel = section.addComponent<MiddleSectionPanel>();
    // Field and button share a row: the field spans -380 to 80 around the middle and the button
    // 120 to 380, which leaves a gap of 40.
    panel.CreateRoomInputField =
        &makeField(world, section, "CreateRoomInput", {{0.5f, 0.3f}, {-150, 0}, kField}, "Room to create");
    panel.joinRoomInputField =
        &makeField(world, section, "JoinRoomInput", {{0.5f, 0.46f}, {-150, 0}, kField}, "Room to join");
    panel.CreateRoomInputField->characterLimit = panel.joinRoomInputField->characterLimit = kRoomNameLimit;
    panel.CreateRoomInputField->onSubmit = [&panel] { panel.OnClick_CreateRoom(); };
    panel.joinRoomInputField->onSubmit = [&panel] { panel.OnClick_JoinRoom(); };
    makeButton(world, section, "CreateRoomButton", {{0.5f, 0.3f}, {250, 0}, kButton}, "Create",
               [&panel] { panel.OnClick_CreateRoom(); });
    makeButton(world, section, "JoinRoomButton", {{0.5f, 0.46f}, {250, 0}, kButton}, "Join",
               [&panel] { panel.OnClick_JoinRoom(); });
    makeButton(world, section, "RandomRoomButton", {{0.5f, 0.64f}, {}, {380, 72}}, "Join any room",
               [&panel] { panel.JoinRandomRoom(); });
    // Goes back by swapping the two sections inside the open lobby; the panel itself stays up.
    makeButton(world, section, "RoomBackButton", {{0.5f, 1}, {0, -64}, kButton}, "Back", [&section, &modeChoice] {
        section.setActive(false);
        modeChoice.setActive(true);
    });
    // Hidden at first, so the lobby opens on the mode choice.
    section.setActive(false);
    return section;
}

} // namespace

void buildLobbyPanel(World& world, Object& canvas, MainMenuScript& menu) {
    NetworkRunnerController& controller = buildNetworkRunnerController(world);
    Object& card = makePanel(world, canvas, menu, MenuPanelId::lobbyPanel, kCard, "Multiplayer");
    CreateNickNamePanel* modePanel = nullptr;
    Object& modeChoice = buildModeChoice(world, card, menu, modePanel);
    Object& rooms = buildRoomPanel(world, card, modeChoice);
    // Completes the link that could not be set while the mode choice was being built.
    modePanel->middleSectionPanel = &rooms;
    // makePanel returned the card, so the root is fetched from menu.panels, which makePanel has
    // filled by now.
    auto& lobby = menu.panels[MenuPanelId::lobbyPanel]->addComponent<LobbyController>();
    lobby.panels = {&modeChoice, &rooms};
    // A duplicate made by reloading the menu removes itself: the lobby talks to the one that stays.
    lobby.NetworkController = NetworkRunnerController::instance ? NetworkRunnerController::instance : &controller;
}

} // namespace quorzy::scenes
