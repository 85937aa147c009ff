#pragma once
// The real level scene loaded in-process, with helpers to reach its score manager and spawner.
#include "tests/support/EngineFixture.h"

#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/GameStateManager.h"
#include "game/SpawnerScript.h"
#include "game/ZerazuScript.h"
#include "game/score/ScoreAddingManager.h"
#include "scenes/SceneTable.h"

#include <filesystem>
#include <map>
#include <string>

namespace level_fixture {

struct Level {
    testing_support::HeadlessEngine e;
    quorzy::ScoreAddingManager* score = nullptr;
    quorzy::SpawnerScript* spawner = nullptr;
    quorzy::ZerazuScript* avatar = nullptr;

    // `prefs` are saved before the scene loads: whole numbers (negative too) as integers, anything else as text.
    explicit Level(std::filesystem::path dataDir = {}, const std::string& mode = "", std::uint64_t seed = 1,
                   const std::map<std::string, std::string>& prefs = {},
                   const quorzy::scenes::SceneEntry& scene = quorzy::scenes::kLevel)
        : e(std::move(dataDir), seed) {
        if (!mode.empty()) e->prefs().setString("mode", mode);
        for (const auto& [key, value] : prefs) {
            const std::size_t digits = value.starts_with('-') ? 1 : 0;
            if (value.size() > digits && value.find_first_not_of("0123456789", digits) == std::string::npos)
                e->prefs().setInt(key, std::stoi(value));
            else
                e->prefs().setString(key, value);
        }
        quorzy::scenes::registerAll(e->scenes());
        e->scenes().loadNow(scene.name);
        e.frame();
        score = quorzy::ScoreAddingManager::instance;
        spawner = e.world().findComponent<quorzy::SpawnerScript>();
        avatar = quorzy::ZerazuScript::instance;
    }

    // Nothing touches the avatar, so long runs are not cut short by a crash into a pipe.
    void makeAvatarUntouchable() {
        for (auto* c : avatar->object().world().findComponents<engine::CircleCollider>())
            if (&c->object() == &avatar->object()) c->setEnabled(false);
        if (auto* body = avatar->object().getComponent<engine::RigidBody>()) body->gravityScale = 0;
    }

    void play() { quorzy::GameStateManager::GameState = quorzy::GameState::Playing; }
};

} // namespace level_fixture
