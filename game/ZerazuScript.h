#pragma once
// The avatar's controller: set-up by mode and continue, taps, forward flight, the first tap that starts
// the run, the horizontal swipe that shifts the camera, the heart row and the peanut counter.
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RequiredReferences.h"
#include "engine/core/World.h"
#include "engine/sequence/Sequence.h"
#include "game/HoldRepeat.h"
#include "game/MultiplayerLink.h"
#include "game/PlaySettings.h"
#include "game/SettingsWatch.h"

#include <string>
#include <vector>

namespace engine {
class Input;
class RigidBody;
class UIButton;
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

    // Power-ups (game/powerups/).
    std::vector<engine::Object*> bullets;  // weapon objects, one per level; the shown one fires
    int numberOfBullets = 1;               // weapon levels; the shown entry is normally this minus one
    engine::Object* shield = nullptr;      // the pickup and bonus-round shield
    engine::Object* supershield = nullptr; // the booster shield
    engine::Object* SuperShip = nullptr;   // shown during the Play & Earn bonus round
    engine::Template grenade;
    int droneCount = 0;
    bool boosterShield = false;                    // the booster shield waits for the first tap
    std::vector<engine::UIButton*> boostersButton; // golden heart, extra weapon level, booster shield
    std::vector<std::string> megaImage;            // five sets of four letter sprites, one set per levelCount

    void requireReferences(engine::RequiredReferences& need) const override {
        // A multiplayer avatar takes its panels from the multiplayer level at set-up.
        if (multiplayer::gameStart()) return;
        need("heartsParent", heartsParent);
        need("megaTextPanel", megaTextPanel);
        need("MACompletionPanel", MACompletionPanel);
    }
    void onCreate() override;
    void onFirstActive() override;
    void update(float dt) override;
    void physicsStep(float dt) override;
    void onTriggerBegin(engine::Object& other) override;
    void onCollisionBegin(engine::Object& other) override;
    void onDestroy() override;

    void MoveBirdOnXAxis();
    bool WasTouchedOrClicked() const;
    // A key, button or finger that taps is down.
    static bool held(const engine::Input& input);
    void BoostOnYAxis();
    // A bullet hit: a heart (or the golden heart) is lost; the last heart ends the attempt.
    void Hit(engine::Object& bullet);
    // The avatar's death: the game-over panel, the wreck, and the score posted after a connectivity check.
    void ZerazuDies();
    // Closes the Play & Earn booster panel so the avatar can start.
    void CloseBoosterPanel();
    // The 4 s completion pop-up of a mission (Mission true) or an achievement, with its 50-peanut reward.
    void PopupPanel(bool Mission, const std::string& Name);

    // Hides every weapon object, then shows entry `number` (the last one when there are fewer).
    void SetBullets(int number);
    // The timed shield, the drone and the 60 s booster shield.
    void Shield();
    void Drone();
    void BoosterShield();
    // A button of the Play & Earn booster panel, 1 to 4.
    void boosters(int booster);
    bool hasGoldenHeart() const { return goldenHeart; }

    const std::string& mode() const { return check; }
    bool isShifting() const { return isMoving; }

private:
    void setUp();
    // In a multiplayer game: the level's intro, death panel, hearts, sprites and camera, and its spawn point.
    void takeMultiplayerParts();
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
    void pickUpMegaLetter(engine::Object& letter);
    void launchGrenade();
    void climbWeapon();
    // In the modes that fire only at bosses: the first weapon while a battle runs, none otherwise.
    void showWeaponForBossBattle();

    std::string check;
    bool isMoving = false;
    float timer = 0;
    engine::Vec2 rightTouch, leftTouch;
    float rightSpeed = 0, leftSpeed = 0;
    bool goldenHeart = false;
    engine::RigidBody* body_ = nullptr;
    engine::AudioSource* audio_ = nullptr;
    bool Internet = false;
    // The play settings, read at set-up: they change only in the menu.
    bool holdToRise_ = false;
    bool reducedMotion_ = false;
    float speedFactor_ = 1;
    HoldRepeat holdRepeat_{play_settings::kHoldTapSeconds};
    bool heldTap_ = false;       // hold to rise gave a tap this frame
    SettingsWatch peanutsSaved_; // the counter shows the saved peanuts, read again after each save
};

} // namespace quorzy
