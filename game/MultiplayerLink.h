#pragma once
// What the run asks of a multiplayer game without depending on multiplayer/: that layer installs these
// while its components live. With nothing installed no multiplayer game is running.
#include "engine/core/Math.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Object;
}

namespace quorzy::multiplayer {

// The multiplayer level's objects the avatar takes over at set-up instead of its own.
struct AvatarSceneParts {
    engine::Object* introGUI = nullptr;
    engine::Object* deathGUI = nullptr; // the panel of the current mode
    engine::Object* heartsParent = nullptr;
    std::vector<engine::Object*> hearts;
    std::vector<std::string> charactersSprites;
    engine::Object* cam = nullptr;
    engine::Vec3 spawnPoint;
};

// True while a multiplayer game is under way.
inline std::function<bool()> gameStartSource;
// The local player's networked object, or null.
inline std::function<engine::Object*()> localPlayerSource;
// The level's parts for the avatar, or null outside the multiplayer level.
inline std::function<const AvatarSceneParts*()> scenePartsSource;
// The avatar on `player` died: its death flag, its score and the player's name go to the others.
inline std::function<void(engine::Object& player, bool dead, int score, const std::string& name)> deathSink;

inline bool gameStart() { return gameStartSource && gameStartSource(); }
inline engine::Object* localPlayer() { return localPlayerSource ? localPlayerSource() : nullptr; }
inline const AvatarSceneParts* sceneParts() { return scenePartsSource ? scenePartsSource() : nullptr; }
inline void reportDeath(engine::Object& player, bool dead, int score, const std::string& name) {
    if (deathSink) deathSink(player, dead, score, name);
}

} // namespace quorzy::multiplayer
