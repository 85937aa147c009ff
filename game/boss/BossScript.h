#pragma once
// The boss: appears at each score threshold as the spawner's child, is shielded (immune to bullets) for
// its first 2 s, then drifts between two heights shooting through one emitter at a time, picked anew on
// each leg. Ten bullet hits or one grenade kill it; its death scores once, counts achievements and
// missions, drops a pickup by run mode and ends the boss battle.
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

#include <string>
#include <vector>

namespace engine {
class AudioSource;
class SpriteRenderer;
} // namespace engine

namespace quorzy {

class SpawnerScript;

class BossScript : public engine::Component {
public:
    // Template values.
    engine::AudioClip hitAudioClip, shieldAudioClip, dieAudioClip;
    engine::SpriteRenderer* alienImage = nullptr;
    std::vector<std::string> allAlienSprites;
    engine::Object* shield = nullptr;
    std::vector<engine::Object*> emitters;
    int currentEmitter = 0;
    engine::Template hitEffect, dieEffect;
    int health = 10;
    engine::Object* heartsParent = nullptr; // the health bar; its first child's image shows health / 10
    bool start = false;                     // shooting has started; false is the shield phase
    float minYPosition = -1, maxYPosition = 2;
    float minMoveDuration = 1, maxMoveDuration = 3;
    float newYPosition = 0;
    float moveDuration = 1;
    float timer = 0;
    SpawnerScript* ss = nullptr; // set by the spawner that made this boss
    std::string checkMode;
    std::vector<engine::Template> megaletters; // indexed by the avatar's letter count
    std::vector<engine::Template> power;       // entry 1 is the drop
    bool powerOnce = true;

    static constexpr int kFullHealth = 10;
    static constexpr float kShieldSeconds = 2;
    static constexpr float kEffectSeconds = 3;

    void onFirstActive() override;
    void update(float dt) override;
    void physicsStep(float dt) override;
    void onCollisionBegin(engine::Object& other) override;

    // Ends the shield phase.
    void StartShooting();
    void GetHit(engine::Object& bullet, bool drone, bool pet);
    void GetHitByGrenade(engine::Object& grenade);

private:
    enum class Kill { Bullet, Grenade };
    void SetNewTargetPosition();
    void move(float dt);
    void switchEmitter();
    float barFill() const;
    void copyEffect(const engine::Template& effect);
    void play(const engine::AudioClip& clip);
    void die(Kill kill, bool drone, bool pet);
    void dropPickup(Kill kill);
    void drop(const engine::Template& pickup);
    void holdPlace();
    // Where the player sees the boss: its effects and its drop appear there.
    engine::Vec3 seenPosition() const;

    bool dead_ = false;
    engine::Vec3 place_; // local, as the code last set it
};

} // namespace quorzy
