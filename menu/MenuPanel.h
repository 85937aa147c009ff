#pragma once
// The menu's panels. Each panel root carries a MenuPanel, which puts the keyboard focus into the panel's
// first input field when it is shown, so a form can be typed into at once.
#include "engine/core/Component.h"

#include <array>
#include <cstddef>

namespace engine {
class Object;
}

namespace quorzy {

enum class MenuPanelId {
    loginPanel,
    RegisterationPanel,
    forgotPasswordPanel,
    ProfilePanel,
    AllSessionLogOutPanel,
    deleteAccountPanel,
    alreadyActiveSessionPanel,
    newUserRewardPanel,
    TryAgainPanel,
    ErrorPanel,
    loadingPanel,
    updateRequiredPanel,
    noNFTPanel,
    webLoginPanel,
    worldPanel,
    DashboardPanel,
    settingPanel,
    charactersPanel,
    leaderBoardPanel,
    lobbyPanel,
    policyPanel,
    Count
};

// Each panel's root object, by id; a missing one is reported once by the menu.
struct MenuPanels {
    std::array<engine::Object*, static_cast<std::size_t>(MenuPanelId::Count)> objects{};
    engine::Object*& operator[](MenuPanelId id) { return objects[static_cast<std::size_t>(id)]; }
    engine::Object* operator[](MenuPanelId id) const { return objects[static_cast<std::size_t>(id)]; }
};

const char* panelName(MenuPanelId id);

class MenuPanel : public engine::Component {
public:
    void onEnable() override;
};

} // namespace quorzy
