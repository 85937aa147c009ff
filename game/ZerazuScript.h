#pragma once
// The avatar's controller: set-up by mode and continue, taps, forward flight, the first tap that starts
// the run, the horizontal swipe that shifts the camera, the heart row and the peanut counter.
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/sequence/Sequence.h"

#include <string>
#include <vector>

namespace engine {
class RigidBody;
class UIText;
} // namespace engine

namespace quorzy {

class ZerazuScript : public engine::Component {
public:
    static inline ZerazuScript* instance = nullptr;
    // For soak runs and benchmarks: hits and deaths are logged but not applied.
    static inline bool invincible = false;

    // Scene values.
    engine::AudioClip FlyAudioClip, DeathAudioClip, ScoredAudioClip, hitAudioClip, powerUpClip;
    engine::Object* IntroGUI = nullptr;
    engine::Object* DeathGUI = nullptr;
    float VelocityPerJump = 3;
    float XSpeed = 1;
    engine::Template jumpParticle;
    engine::Object* jumpParticlePos = nullptr;
    engine::Object* heartsParent = nullptr;
    std::vector<engine::Object*> hearts;
    int Health = 3;
    bool Death = false;
    engine::Template hitEffect, dieEffect;
    engine::Object* destroyed = nullptr; // the wreck shown at death
    engine::Object* drone = nullptr;
    engine::Object* helper = nullptr;
    bool isShield = false;
    bool boss = false;
    engine::Object* megaTextPanel = nullptr;
    std::vector<std::string> newSprites; // entry n is the sprite of character n
    engine::Object* player = nullptr;    // the visible body whose sprite shows the character
    int MegaLetterCount = 0;
    float move = 0; // 0 no swipe yet, 1 shift the camera ahead, 2 shift it back
    float x1 = 0, x2 = 0;
    engine::Object* cam = nullptr;
    float camChangeValue = 0.05f;
    int levelCount = 1;
    engine::Object* boosterPanel = nullptr;
    bool Boosters = false;
    engine::Object* goldenHeartObj = nullptr;
    engine::UIText* peanutsText = nullptr;
    engine::Object* MACompletionPanel = nullptr; // child 0 and child 1 carry texts: the kind and the name

    void onCreate() override;
    void onFirstActive() override;
    void update(float dt) override;
    void physicsStep(float dt) override;
    void onTriggerBegin(engine::Object& other) override;
    void onCollisionBegin(engine::Object& other) override;
    void onDestroy() override;

    void MoveBirdOnXAxis();
    bool WasTouchedOrClicked() const;
    void BoostOnYAxis();
    // A bullet hit: a heart (or the golden heart) is lost; the last heart ends the attempt.
    void Hit(engine::Object& bullet);
    // The avatar's death: the game-over panel, the wreck, and the score posted after a connectivity check.
    void ZerazuDies();
    // Closes the Play & Earn booster panel so the avatar can start.
    void CloseBoosterPanel();
    // The 4 s completion pop-up of a mission (Mission true) or an achievement, with its 50-peanut reward.
    void PopupPanel(bool Mission, const std::string& Name);

    const std::string& mode() const { return check; }
    bool isShifting() const { return isMoving; }

private:
    void setUp();
    void applyCharacter();
    void restoreMegaLetters();
    void setUpHearts();
    void flightControl();
    void detectSwipe();
    void shiftCamera(float dt);
    void showHearts();
    // After a death: a connectivity check, then the attempt's score posted to the mode's leaderboard.
    engine::Sequence ZerazuDiesNow();
    void spawnEffect(const engine::Template& effect);
    void pickUpHeart();

    std::string check;
    bool isMoving = false;
    float timer = 0;
    engine::Vec2 rightTouch, leftTouch;
    float rightSpeed = 0, leftSpeed = 0;
    bool goldenHeart = false;
    engine::RigidBody* body_ = nullptr;
    engine::AudioSource* audio_ = nullptr;
    bool Internet = false;
};

} // namespace quorzy
