/*
 * Maps a panel id to its name and, whenever a panel root is enabled, looks below it for a field to
 * focus. The names and the enum in MenuPanel.h are tied by position alone, so both must change
 * together. The search runs afresh at each enable and so follows the children active at that
 * moment.
 */
#include "menu/MenuPanel.h"

#include "engine/core/Object.h"
#include "engine/ui/UIInputField.h"

namespace quorzy {

namespace {

// Depth-first in child order: a field nested under the first child wins over one directly on the
// second. An inactive child is skipped with its whole subtree; a field that is not interactable is
// passed over, but its children are still searched.
engine::UIInputField* firstField(const engine::Object& o) {
    for (engine::Object* child : o.children()) {
        if (!child->activeSelf()) continue;
        if (auto* field = child->getComponent<engine::UIInputField>(); field && field->interactable) return field;
        if (auto* found = firstField(*child)) return found;
    }
    return nullptr;
}

} // namespace

const char* panelName(MenuPanelId id) {
    static constexpr const char* kNames[] = {"LoginPanel",
                                             "RegisterationPanel",
                                             "ForgotPasswordPanel",
                                             "ProfilePanel",
                                             "AllSessionLogOutPanel",
                                             "DeleteAccountPanel",
                                             "AlreadyActiveSessionPanel",
                                             "NewUserRewardPanel",
                                             "TryAgainPanel",
                                             "ErrorPanel",
                                             "LoadingPanel",
                                             "UpdateRequiredPanel",
                                             "NoNFTPanel",
                                             "WebLoginPanel",
                                             "WorldPanel",
                                             "DashboardPanel",
                                             "SettingPanel",
                                             "CharactersPanel",
                                             "LeaderBoardPanel",
                                             "LobbyPanel",
                                             "PolicyPanel"};
    // Catches a missing or extra name, not two swapped ones.
    static_assert(std::size(kNames) == static_cast<std::size_t>(MenuPanelId::Count), "a name per panel");
    return kNames[static_cast<std::size_t>(id)];
}

void MenuPanel::onEnable() {
    if (engine::UIInputField* field = firstField(object())) field->focus(false);
}

} // namespace quorzy
