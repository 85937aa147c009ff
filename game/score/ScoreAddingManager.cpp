/*
 * Keeps the running scores, the saved high scores and the events that scores set off. AddScore is
 * the central step: it adds to either the single or the multiplayer score, then lets the new
 * totals choose the forward speed, call a boss and start a bonus round. One instance is shared
 * with other code through a static pointer, and saved values are read when it first becomes
 * active.
 */
#include "game/score/ScoreAddingManager.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "engine/sequence/Sequence.h"
#include "engine/ui/UI.h"
#include "game/Modes.h"
#include "game/MultiplayerLink.h"
#include "game/ProgressReport.h"
#include "game/SpawnerScript.h"
#include "game/ZerazuScript.h"
#include "game/score/Saturating.h"
#include "game/spawning/PeanutsSpawner.h"
#include "names/SavedKeys.h"

#include <climits>
#include <string>

namespace quorzy {

namespace {

constexpr int kBossGap = 1500;

void show(engine::UIText* text, int value) {
    if (text) text->text = std::to_string(value);
}

// The forward speed of the first tier that either score falls in; 0 when neither reaches one, so the
// scene's speed stays. A score of exactly 20000, 30000 or 40000 keeps the tier below.
float tierSpeed(int s, int m) {
    // Tiers are tried from the lowest up, so the lower score decides when both are in one: 35000
    // with 15000 gives 1.25, not 1.75.
    const auto within = [s, m](int low, int high) { return (s > low && s < high) || (m > low && m < high); };
    if (within(10000, 20000)) return 1.25f;
    if (within(20000, 30000)) return 1.5f;
    if (within(30000, 40000)) return 1.75f;
    if (s > 40000 || m > 40000) return 2.0f;
    return 0;
}

void showPart(engine::Object* part, bool shown) {
    if (part) part->setActive(shown);
}

// The avatar in its super ship and shielded throughout, with bonus peanuts every 2 s for the first 10 s.
void superShip(bool on) {
    ZerazuScript* avatar = ZerazuScript::instance;
    if (!avatar) return;
    showPart(avatar->SuperShip, on);
    showPart(avatar->jumpParticlePos, !on);
    showPart(avatar->shield, on);
    avatar->isShield = on;
}

engine::Sequence bonusRound() {
    superShip(true);
    for (int i = 0; i < 5; ++i) {
        // The avatar is looked up again on each pass because it may have gone during the wait. The
        // shield is raised again because an earlier shield's timer may have ended and cleared it.
        if (ZerazuScript* avatar = ZerazuScript::instance) {
            showPart(avatar->shield, true);
            avatar->isShield = true;
        }
        if (PeanutsSpawner::instance) PeanutsSpawner::instance->BonusRound();
        co_await engine::wait(2);
    }
    // The ship stays for 5 * 2 + 5 = 15 s in all.
    co_await engine::wait(5);
    superShip(false);
}

} // namespace

void ScoreAddingManager::onCreate() {
    // A second manager removes its own object and leaves the first in place. An instance already
    // being destroyed does not count, so a new one can take over.
    if (instance && instance != this && !instance->destroyed()) {
        object().world().destroy(object());
        return;
    }
    instance = this;
    audio_ = object().getComponent<engine::AudioSource>();
}

void ScoreAddingManager::onDestroy() {
    // A rejected duplicate must not clear the pointer to the manager in use.
    if (instance == this) instance = nullptr;
}

void ScoreAddingManager::onFirstActive() {
    engine::Preferences& prefs = engine().prefs();
    // The value already in myHighScore is the fallback when nothing has been saved.
    myHighScore = prefs.getInt(keys::kHighScore, myHighScore);
    myMultiplayerHighScore = prefs.getInt(keys::kMyMultiplayerHighScore);
    myScore = prefs.getInt(keys::kMyScore);
    // A run resumed with points moves the first boss beyond them: 5000 points at multiplier 1 add
    // 5000 + 100 + 1500 = 6600 to the threshold.
    if (myScore > 0)
        bossSpawnPoints = saturatingAdd(bossSpawnPoints, saturatingAdd(myScore, scoreMultiplier * 100 + kBossGap));
    show(myScoreText, myScore);
    show(myHighScoreText, myHighScore);
    if (peanutPanel) peanutPanel->setActive(prefs.getString(keys::kMode) == modes::kPlayAndEarn);
}

void ScoreAddingManager::update(float) {
    const int shown = multiplayer::gameStart() ? myMultiplayerScore : myScore;
    // The text is compared first, so it is rewritten only when the number differs.
    if (gameOverScore && gameOverScore->text != std::to_string(shown)) show(gameOverScore, shown);
}

// The points go in first because the speed, boss and bonus checks read the new totals. Nothing is
// scored once playerAlive is false.
void ScoreAddingManager::AddScore() {
    if (!playerAlive) return;
    const int points = scoreMultiplier * 100;
    if (multiplayer::gameStart())
        addMultiplayerPoints(points);
    else
        addPoints(points);
    applySpeedTier();
    play(score);
    checkBossThreshold(points);
    checkBonusRound();
}

void ScoreAddingManager::addPoints(int points) {
    myScore = saturatingAdd(myScore, points);
    ScoreAPI = saturatingAdd(ScoreAPI, points);
    progress::longevity(points);
    show(myScoreText, myScore);
    // The record is saved as soon as it is beaten, so it does not depend on the run ending
    // normally.
    if (myScore > myHighScore) {
        myHighScore = myScore;
        engine::Preferences& prefs = engine().prefs();
        prefs.setInt(keys::kHighScore, myHighScore);
        prefs.save();
        show(myHighScoreText, myHighScore);
    }
}

// Keeps its own record and shares only the score text with addPoints; ScoreAPI and the longevity
// progress are left alone.
void ScoreAddingManager::addMultiplayerPoints(int points) {
    myMultiplayerScore = saturatingAdd(myMultiplayerScore, points);
    show(myScoreText, myMultiplayerScore);
    if (myMultiplayerScore > myMultiplayerHighScore) {
        myMultiplayerHighScore = myMultiplayerScore;
        engine::Preferences& prefs = engine().prefs();
        prefs.setInt(keys::kMyMultiplayerHighScore, myMultiplayerHighScore);
        prefs.save();
    }
}

void ScoreAddingManager::applySpeedTier() const {
    if (!ZerazuScript::instance) return;
    const float speed = tierSpeed(myScore, myMultiplayerScore);
    // A speed of 0 means no tier applies, and XSpeed keeps its value.
    if (speed > 0) ZerazuScript::instance->XSpeed = speed;
}

// Either score can reach the threshold, which then rises by the points just scored plus 1500: from
// 3000 with 100 points it goes to 4600. It rises even when a boss battle is already on and no new
// boss is called.
void ScoreAddingManager::checkBossThreshold(int points) {
    if (myScore < bossSpawnPoints && myMultiplayerScore < bossSpawnPoints) return;
    bossSpawnPoints = saturatingAdd(bossSpawnPoints, points + kBossGap);
    if (SS && !SS->bossBattle) SS->spawnBoss();
    play(TenPointsSound);
}

void ScoreAddingManager::checkBonusRound() {
    if (myScore <= hundredThousandScore || engine().prefs().getString(keys::kMode) != modes::kPlayAndEarn) return;
    startSequence(bonusRound());
    // Doubling spaces the rounds ever wider, for example from 100000 to 200000. Past half the int
    // range the limit becomes the largest int, which no score can exceed, so no further round
    // starts.
    hundredThousandScore = hundredThousandScore > INT_MAX / 2 ? INT_MAX : hundredThousandScore * 2;
}

void ScoreAddingManager::PeanutPoint() {
    engine::Preferences& prefs = engine().prefs();
    // The total is read from the preferences each time, since buying boosters changes the same
    // saved value.
    prefs.setInt(keys::kTotalPeanuts, saturatingAdd(prefs.getInt(keys::kTotalPeanuts), 1));
    prefs.save();
    show(peanutPointText, peanutPoint);
    play(peanutScore);
}

void ScoreAddingManager::play(const engine::AudioClip& clip) const {
    // A missing audio source or an empty clip is simply silent.
    if (audio_ && !clip.empty()) audio_->playOneShot(clip);
}

} // namespace quorzy
