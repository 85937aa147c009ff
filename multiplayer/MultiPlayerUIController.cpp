/*
 * Publishes the level's scene objects to the avatar through multiplayer::scenePartsSource and
 * refreshes the Home buttons each frame from the local NetworkCharacter. An instance created while
 * another is registered leaves the source alone, and only the registered one withdraws it.
 */
#include "multiplayer/MultiPlayerUIController.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UI.h"
#include "game/Modes.h"
#include "multiplayer/NetworkCharacter.h"
#include "names/SavedKeys.h"

namespace quorzy {

namespace {
constexpr const char* kBothDead = " You both are dead ";
}

void MultiPlayerUIController::onCreate() {
    if (instance) return;
    instance = this;
    player = multiplayer::localPlayer();
    // Rebuilt on each call so the death panel follows the saved mode; the returned pointer refers
    // to parts_, which the next call overwrites.
    multiplayer::scenePartsSource = [this]() -> const multiplayer::AvatarSceneParts* {
        const bool companion = engine().prefs().getString(keys::kMode) == modes::kCompanion;
        const std::size_t panel = companion ? 0 : 1;
        parts_ = {.introGUI = introGUI,
                  .deathGUI = panel < deathGUI.size() ? deathGUI[panel] : nullptr,
                  .heartsParent = heartsParent,
                  .hearts = hearts,
                  .charactersSprites = charactersSprites,
                  .cam = cam,
                  .spawnPoint = playerSpawnPoint};
        return &parts_;
    };
}

void MultiPlayerUIController::onDestroy() {
    if (instance != this) return;
    instance = nullptr;
    multiplayer::scenePartsSource = nullptr;
}

void MultiPlayerUIController::update(float) {
    // The networked object may not exist yet when the level is created, so the search goes on each
    // frame until it is found.
    if (!player) player = multiplayer::localPlayer();
    const NetworkCharacter* character = player ? player->getComponent<NetworkCharacter>() : nullptr;
    if (!character) return;
    if (CompanionHomeBtn) CompanionHomeBtn->interactable = !character->Runningtimer;
    if (!character->Runningtimer && respawnText) respawnText->text = kBothDead;
    if (ChallengeHomeBtn) ChallengeHomeBtn->interactable = !character->challenge;
}

} // namespace quorzy
