/*
 * Drives the avatar through a run, from the saved settings and scene parts read at set-up to the
 * work of each frame. A frame first works out whether a held input counts as a tap, then flies the
 * avatar, reads swipes, shifts the camera and redraws the hearts. The process-wide run state
 * decides what flying means: the first tap turns Intro into Playing, and Dead stops movement and
 * taps. Set-up has to run before the first update, since the mode, speed factor and input style it
 * stores are used there.
 */
#include "game/ZerazuScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"
#include "game/CameraFollow.h"
#include "game/GameStateManager.h"
#include "game/Modes.h"
#include "game/MultiplayerLink.h"
#include "game/ObjectTests.h"
#include "names/SavedKeys.h"

#include <algorithm>

namespace quorzy {

namespace {
constexpr engine::Color kHeartFull{1, 1, 1, 1};
constexpr engine::Color kHeartLost{0.39f, 0.39f, 0.39f, 1};
// Upward push per unit of mass while the avatar waits for the first tap and sinks too fast.
constexpr float kIntroLift = 5500;
// Camera offset bounds of the swipe shift.
constexpr float kShiftAheadLimit = 3;
constexpr float kShiftBackLimit = 0;
constexpr int kCompletionReward = 50;
constexpr float kPopupSeconds = 4;

// The count is tested first, because touch(0) is meaningful only while there is a touch.
bool firstTouchIs(const engine::Input& input, engine::TouchPoint::Phase phase) {
    return input.touchCount() > 0 && input.touch(0).phase == phase;
}

} // namespace

void ZerazuScript::onCreate() {
    // An avatar of an unloaded level leaves a cleared slot behind (onDestroy), so the slot is free here.
    if (!instance) instance = this;
    // Both may be missing on the object, so each use tests the pointer first.
    body_ = object().getComponent<engine::RigidBody>();
    audio_ = object().getComponent<engine::AudioSource>();
}

void ZerazuScript::onDestroy() {
    // Only the avatar that holds the slot clears it; destroying another one must not cut off the
    // current one.
    if (instance == this) instance = nullptr;
}

void ZerazuScript::onFirstActive() { setUp(); }

// The order matters: the multiplayer parts replace the panels, hearts and sprites that the later
// steps change, and the saved mode must be known before the choices on boosters, weapon and
// helper.
void ZerazuScript::setUp() {
    if (multiplayer::gameStart()) takeMultiplayerParts();
    rightSpeed = 100;
    leftSpeed = 150;
    engine::Preferences& prefs = engine().prefs();
    check = prefs.getString(keys::kMode);
    holdToRise_ = play_settings::holdToRise(prefs);
    reducedMotion_ = play_settings::reducedMotion(prefs);
    speedFactor_ = play_settings::speedFactor(prefs);
    Boosters = check == modes::kPlayAndEarn;
    setShown(boosterPanel, Boosters);
    restoreMegaLetters();
    applyCharacter();
    if (!modes::weaponOnlyInBossBattle(check)) SetBullets(numberOfBullets - 1);
    if (check == modes::kCompanion) {
        for (std::size_t i = 1; i < hearts.size(); ++i) setShown(hearts[i], false);
        if (!hearts.empty()) setShown(hearts[0], true);
        Health = 1;
    }
    if (check == modes::kPlayAndEarn) setShown(helper, true);
    setUpHearts();
}

// Swaps the avatar's own panels, hearts, sprites and camera for the level's and moves it to the
// spawn point. If the level offers no parts, all of these keep their values.
void ZerazuScript::takeMultiplayerParts() {
    // Every peer's player object carries an avatar; only the local one is enabled in the level.
    instance = this;
    const multiplayer::AvatarSceneParts* parts = multiplayer::sceneParts();
    if (!parts) {
        engine().log().line("Multiplayer avatar " + object().name + " found no multiplayer UI; keeps its own");
        return;
    }
    IntroGUI = parts->introGUI;
    DeathGUI = parts->deathGUI;
    heartsParent = parts->heartsParent;
    hearts = parts->hearts;
    newSprites = parts->charactersSprites;
    cam = parts->cam;
    object().setPosition(parts->spawnPoint);
}

// Brings back the letters collected in earlier runs. A saved 2 shows slots 0 and 1; the loop also
// stops at the number of slots the panel has.
void ZerazuScript::restoreMegaLetters() {
    engine::Preferences& prefs = engine().prefs();
    MegaLetterCount = prefs.getInt(keys::kMegaCount);
    if (MegaLetterCount < 0) {
        // A damaged store: a negative count would need more than four letters for the word.
        MegaLetterCount = 0;
        prefs.setInt(keys::kMegaCount, 0);
    }
    if (MegaLetterCount > 3) {
        // The avatar keeps the value read, so a full set completes on the first frame.
        prefs.setInt(keys::kMegaCount, 0);
        return;
    }
    if (!megaTextPanel) return;
    const auto& slots = megaTextPanel->children();
    for (int i = 0; i < MegaLetterCount && i < static_cast<int>(slots.size()); ++i)
        setShown(slots[static_cast<std::size_t>(i)], true);
}

// An index outside the art list shows character 0, but the saved choice is left as it is.
void ZerazuScript::applyCharacter() {
    if (newSprites.empty() || !player) return;
    int character = engine().prefs().getInt(keys::kCharacter);
    if (character < 0 || character >= static_cast<int>(newSprites.size())) {
        engine().log().line("Saved character " + std::to_string(character) + " has no art; showing character 0");
        character = 0;
    }
    if (auto* sprite = player->getComponent<engine::SpriteRenderer>())
        sprite->sprite = newSprites[static_cast<std::size_t>(character)];
}

// A saved option equal to kNo starts the run with 2 hearts and 2 bullets, any other value with 5
// hearts and the weapon as set up before. It runs last in setUp, so its Health value is the one
// that stays.
void ZerazuScript::setUpHearts() {
    const bool afterContinue =
        engine().prefs().getString(keys::kContinueOption, keys::kContinueOptionDefault) == keys::kNo;
    if (!hearts.empty()) setShown(hearts.front(), true);
    if (hearts.size() > 4) setShown(hearts[4], true);
    Health = afterContinue ? 2 : 5;
    if (afterContinue) {
        numberOfBullets = 2;
        SetBullets(1);
    }
}

void ZerazuScript::update(float dt) {
    engine::Input& input = engine().input();
    if (input.keyDown(engine::Key::Escape)) engine().app().quit();
    // Advanced once per frame, because each call adds the frame's length to the hold.
    // WasTouchedOrClicked reads only the stored result and can be called again without shifting
    // the rhythm.
    heldTap_ = holdToRise_ && holdRepeat_.advance(held(input), engine().time().deltaTime);

    if (!multiplayer::gameStart()) {
        engine::Preferences& prefs = engine().prefs();
        // The watch is asked only when there is a label: asking marks the change as seen.
        if (peanutsText && peanutsSaved_.changed(prefs))
            peanutsText->text = std::to_string(prefs.getInt(keys::kTotalPeanuts));
        setShown(goldenHeartObj, goldenHeart);
    }

    // In play&earn the avatar neither moves nor takes taps until CloseBoosterPanel clears
    // Boosters. Swipes and hearts are still handled meanwhile.
    if (check != modes::kPlayAndEarn || !Boosters) flightControl();
    detectSwipe();
    shiftCamera(dt);
    showHearts();
    if (modes::weaponOnlyInBossBattle(check)) showWeaponForBossBattle();
}

// The tap that starts the run also gives the first boost. Its remaining work, such as hiding the
// intro and turning gravity on, happens once, since the state is Playing from then on.
void ZerazuScript::flightControl() {
    switch (GameStateManager::GameState) {
    case GameState::Intro:
        MoveBirdOnXAxis();
        if (!WasTouchedOrClicked()) return;
        BoostOnYAxis();
        GameStateManager::GameState = GameState::Playing;
        setShown(IntroGUI, false);
        if (check == modes::kPlayAndEarn && boosterShield) {
            // The flag is cleared after use, so a bought shield is raised at one start only.
            BoosterShield();
            boosterShield = false;
        }
        if (modes::collectsMegaLetters(check)) setShown(megaTextPanel, true);
        if (body_) body_->gravityScale = 1;
        return;
    case GameState::Playing:
        MoveBirdOnXAxis();
        if (WasTouchedOrClicked()) BoostOnYAxis();
        return;
    case GameState::Dead: return;
    }
}

// Stores where a press began and compares it with the release. By position, a drag from x 300 to x
// 200 gives move 1, and one to x 400 gives move 2. The shift itself is left to shiftCamera,
// through move and isMoving.
void ZerazuScript::detectSwipe() {
    const engine::Input& input = engine().input();
    const auto firstPosition = [&] {
        return input.touchCount() > 0 ? input.touch(0).position : input.pointerPosition();
    };

    if (input.pointerDown() || firstTouchIs(input, engine::TouchPoint::Phase::Began)) leftTouch = firstPosition();
    if (input.pointerUp() || firstTouchIs(input, engine::TouchPoint::Phase::Ended)) {
        rightTouch = firstPosition();
        if (x1 > x2 || rightTouch.x < leftTouch.x) {
            move = 1;
            isMoving = true;
        }
        if (x1 < x2 || rightTouch.x > leftTouch.x) {
            move = 2;
            isMoving = true;
        }
    }
    // On a keyboard the arrows are the swipe: Left moves the view ahead, Right back.
    if (input.keyDown(engine::Key::Left)) {
        move = 1;
        isMoving = true;
    }
    // Tested after Left, so with both keys pressed in one frame Right decides.
    if (input.keyDown(engine::Key::Right)) {
        move = 2;
        isMoving = true;
    }
}

// Moves the follow offset for about one second after a swipe. A new swipe during that second
// changes the direction but does not restart the timer.
void ZerazuScript::shiftCamera(float dt) {
    // Reduced motion keeps the view where the scene put it.
    if (!isMoving || !cam || reducedMotion_) return;
    auto* follow = cam->getComponent<CameraFollow>();
    if (!follow) return;
    float& o = follow->offset;
    if (move == 1) {
        // Comes down to adding camChangeValue times the clamped factor. At 60 frames a second 150
        // / 60 = 2.5 clamps to 1, a whole step; only frames shorter than 1/150 s add less. The
        // bound is tested before the step, so the offset can pass it by up to one step.
        if (o < kShiftAheadLimit) o = o + ((o + camChangeValue) - o) * engine::clamp01(leftSpeed * dt);
    } else if (move == 2) {
        // The same step backwards, with 100 as the speed: a frame of 0.005 s takes half a step,
        // and 0.01 s or longer a whole one.
        if (o > kShiftBackLimit) o = o + ((o - camChangeValue) - o) * engine::clamp01(rightSpeed * dt);
    } else {
        return;
    }
    timer += dt;
    if (timer >= 1) {
        isMoving = false;
        timer = 0;
    }
}

// Walks from the last heart down and stops at the first full one. With Health 3, hearts 4 and 3
// turn grey and heart 2 turns white; hearts 1 and 0 are not touched and keep the colour they had.
void ZerazuScript::showHearts() {
    if (!heartsParent) return;
    const auto& row = heartsParent->children();
    for (int i = 4; i >= 0; --i) {
        if (i >= static_cast<int>(row.size())) continue;
        auto* image = row[static_cast<std::size_t>(i)]->getComponent<engine::UIImage>();
        if (!image) continue;
        if (Health > i) {
            image->color = kHeartFull;
            return;
        }
        image->color = kHeartLost;
    }
}

// Holds the avatar up during Intro: once it sinks faster than 1 unit a second it is pushed upward.
// A step of 0.02 s gives a force of 110 per unit of mass, so a heavier body is lifted equally.
void ZerazuScript::physicsStep(float dt) {
    if (GameStateManager::GameState != GameState::Intro || !body_) return;
    if (body_->velocity().y < -1) body_->addForce({0, body_->mass * kIntroLift * dt});
}

// Scaled by the frame length, so the distance covered does not depend on the frame rate; a factor
// of 0.75 covers three quarters of it.
void ZerazuScript::MoveBirdOnXAxis() { object().localPosition.x += XSpeed * speedFactor_ * engine().time().deltaTime; }

bool ZerazuScript::WasTouchedOrClicked() const {
    const engine::Input& input = engine().input();
    // Holding to rise, a press taps at once and the hold repeats it; the release is no second tap.
    if (holdToRise_)
        return input.buttonDown("Jump") || input.pointerDown() ||
               firstTouchIs(input, engine::TouchPoint::Phase::Began) || heldTap_;
    // Here the button and the finger count on release, while the pointer counts on press.
    return input.buttonUp("Jump") || input.pointerDown() || firstTouchIs(input, engine::TouchPoint::Phase::Ended);
}

// Any one source is enough, so changing from key to finger without a gap continues the same hold.
bool ZerazuScript::held(const engine::Input& input) {
    return input.buttonHeld("Jump") || input.frame().pointerHeld || input.touchCount() > 0;
}

// Replaces the velocity instead of adding to it, so a tap gives the same rise however fast the
// avatar was falling. The horizontal part can be 0 because MoveBirdOnXAxis moves the position
// directly.
void ZerazuScript::BoostOnYAxis() {
    if (body_) body_->setVelocity({0, VelocityPerJump});
    if (jumpParticle && jumpParticlePos) {
        engine::Object& effect =
            engine().world().instantiate(jumpParticle, jumpParticlePos->position(), jumpParticlePos);
        // A zero local position puts the effect exactly on its parent, the jump point.
        effect.localPosition = {0, 0, 0};
        engine().world().destroy(effect, 1);
    }
    if (audio_) audio_->playOneShot(FlyAudioClip);
}

// The reward is saved before the panel is looked up, so a level without a panel still pays: a
// total of 100 becomes 150. Panel lines that are missing or carry no text are skipped.
void ZerazuScript::PopupPanel(bool Mission, const std::string& Name) {
    engine().log().line(std::string(Mission ? "Mission" : "Achievement") + " completed: " + Name);
    engine::Preferences& prefs = engine().prefs();
    prefs.setInt(keys::kTotalPeanuts, prefs.getInt(keys::kTotalPeanuts) + kCompletionReward);
    if (!MACompletionPanel) return;
    MACompletionPanel->setActive(true);
    const auto& lines = MACompletionPanel->children();
    auto setLine = [&](std::size_t i, const std::string& text) {
        if (i < lines.size())
            if (auto* label = lines[i]->getComponent<engine::UIText>()) label->text = text;
    };
    setLine(0, Mission ? "Mission Completed" : "Achievement Completed");
    setLine(1, Name);
    // Each pop-up hides the panel 4 s after its own start, also when a later one is still showing.
    invoke("HidePopup", kPopupSeconds, [this] { MACompletionPanel->setActive(false); });
}

// Clearing Boosters is what lets update call flightControl in play&earn; hiding the panel alone
// would leave the avatar waiting.
void ZerazuScript::CloseBoosterPanel() {
    Boosters = false;
    setShown(boosterPanel, false);
}

} // namespace quorzy
