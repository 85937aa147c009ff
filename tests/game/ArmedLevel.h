#pragma once
// The real level with the avatar's power-ups reachable: preferences set before it loads, a tap to start,
// pickups placed on the avatar, and which weapon level is shown.
#include "tests/game/LevelFixture.h"

#include "engine/physics/Physics.h"
#include "game/ProgressReport.h"
#include "game/ZerazuScript.h"

#include <map>
#include <string>
#include <vector>

namespace armed_level {

struct Level : level_fixture::Level {
    std::vector<std::string> missions, achievements;

    explicit Level(const std::string& mode, const std::map<std::string, std::string>& prefs = {},
                   std::uint64_t seed = 1, const quorzy::scenes::SceneEntry& scene = quorzy::scenes::kLevel)
        : level_fixture::Level({}, mode, seed, prefs, scene) {
        quorzy::progress::missionSink = [this](const std::string& name) { missions.push_back(name); };
        quorzy::progress::achievementSink = [this](const std::string& name, int) { achievements.push_back(name); };
    }
    ~Level() {
        quorzy::progress::missionSink = {};
        quorzy::progress::achievementSink = {};
    }

    // The first tap; afterwards the avatar floats where it is, touched by nothing it is not given.
    void start() {
        engine::InputFrame tap;
        tap.pointerPressed = true;
        e.frame(tap);
        if (auto* body = avatar->object().getComponent<engine::RigidBody>()) body->gravityScale = 0;
        spawner->cancelInvoke("Spawn");
    }

    // Places a copy of the template on the avatar and lets physics find it.
    void give(const engine::Template& pickup) {
        e.world().instantiate(pickup, avatar->object().position());
        e.frames(3);
    }

    // The index of the one weapon object shown, -1 for none.
    int shownWeapon() const {
        int shown = -1;
        for (std::size_t i = 0; i < avatar->bullets.size(); ++i)
            if (avatar->bullets[i]->activeSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
        return shown;
    }

    void seconds(double s) { e.frames(static_cast<int>(s * 60 + 0.5)); }
};

} // namespace armed_level
