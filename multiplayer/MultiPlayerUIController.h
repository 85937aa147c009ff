#pragma once
// The multiplayer level's UI hub: the parts the local avatar takes over (intro, hearts, the death panel of
// the mode, camera, spawn point), the shadow slots by player id, the Challenge results, and the lock on
// the two Home buttons (Companion: while the respawn countdown may run; Challenge: until all are dead).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/MultiplayerLink.h"

#include <string>
#include <vector>

namespace engine {
class Object;
class UIButton;
class UIText;
} // namespace engine

namespace quorzy {

class MultiPlayerUIController : public engine::Component {
public:
    static inline MultiPlayerUIController* instance = nullptr;

    engine::Object* introGUI = nullptr;
    engine::Object* heartsParent = nullptr;
    engine::Object* player = nullptr; // the local player's object
    std::vector<engine::Object*> hearts;
    std::vector<engine::Object*> deathGUI;     // 0: Companion, 1: every other mode
    std::vector<engine::Object*> otherPlayers; // shadow slots by player id
    std::vector<std::string> charactersSprites;
    engine::Object* cam = nullptr;
    engine::Vec3 playerSpawnPoint;
    engine::UIButton* CompanionHomeBtn = nullptr;
    engine::UIButton* ChallengeHomeBtn = nullptr;
    engine::UIText* respawnText = nullptr;
    std::vector<engine::UIText*> playerName; // Challenge results by player id
    std::vector<engine::UIText*> playerScore;

    void onCreate() override;
    void update(float dt) override;
    void onDestroy() override;

private:
    multiplayer::AvatarSceneParts parts_;
};

} // namespace quorzy
