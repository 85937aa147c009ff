#pragma once
// The level's obstacle spawner; its position is the spawn point. Every level load starts in Intro when
// the spawner first becomes active. Obstacles come at random intervals from the mode's templates, each
// a little faster than the one before, and none while a boss is alive.
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "game/SettingsWatch.h"

#include <string>
#include <vector>

namespace quorzy {

class SpawnerScript : public engine::Component {
public:
    float y = 0; // vertical offset of the latest spawn

    // Scene values.
    std::vector<engine::Template> SpawnObjects; // obstacle templates, each carrying SpaceBullets
    engine::Template peanutTemplate;
    std::vector<engine::AudioClip> voices;
    float timeMin = 0.7f, timeMax = 2; // range of the delay between spawns, seconds

    bool bossBattle = false; // a boss is alive
    engine::Template boss;
    float destroyDelay = 10;

    static constexpr float kSpeedCap = 6;
    static constexpr float kSpeedStep = 0.1f;

    void onFirstActive() override;
    void update(float dt) override;

    // One spawn attempt; then schedules the next one.
    void Spawn();
    // Starts a boss battle.
    void spawnBoss();

    float nextSpeed() const { return speedIncrements; }

private:
    const engine::Template* pickTemplate();

    const engine::Template* SpawnObject = nullptr; // template of the latest spawn
    float speedIncrements = 2;                     // speed given to the next obstacle
    engine::Object* player = nullptr;
    std::string check; // the saved mode, read again after the preferences change
    SettingsWatch modeSaved_;
    float speedFactor_ = 1; // the run's scroll and spawn speed (assist speed), read when it starts
};

} // namespace quorzy
