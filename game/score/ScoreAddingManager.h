#pragma once
// The attempt's score, the high scores and the peanuts collected. Each scoring step also drives the
// difficulty: the avatar's forward speed rises in tiers, a boss is called at each threshold, and in
// Play & Earn a bonus round starts each time the score passes a doubling threshold.
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/RequiredReferences.h"

namespace engine {
class AudioSource;
class Object;
class UIText;
} // namespace engine

namespace quorzy {

class SpawnerScript;

class ScoreAddingManager : public engine::Component {
public:
    static inline ScoreAddingManager* instance = nullptr;

    int peanutPoint = 0; // peanuts collected in this attempt
    int myScore = 0;     // the attempt's score; restored after a continue
    int ScoreAPI = 0;    // points earned since this load of the level
    int myHighScore = 0;
    int myMultiplayerScore = 0;
    int myMultiplayerHighScore = 0;
    bool playerAlive = true; // scoring is accepted

    // Scene values.
    engine::UIText* peanutPointText = nullptr;
    engine::UIText* myScoreText = nullptr;
    engine::UIText* myHighScoreText = nullptr;
    engine::UIText* gameOverScore = nullptr;
    engine::AudioClip score, peanutScore, TenPointsSound;
    SpawnerScript* SS = nullptr;
    int scoreMultiplier = 1;   // points per scoring step are 100 x this
    int bossSpawnPoints = 500; // score at which the next boss is called
    engine::Object* peanutPanel = nullptr;

    void requireReferences(engine::RequiredReferences& need) const override {
        need("peanutPointText", peanutPointText);
        need("myScoreText", myScoreText);
    }
    void onCreate() override;
    void onFirstActive() override;
    void update(float dt) override;
    void onDestroy() override;

    // One scoring step.
    void AddScore();
    // One peanut collected; the caller has already added it to peanutPoint.
    void PeanutPoint();

private:
    void addPoints(int points);
    void addMultiplayerPoints(int points);
    void applySpeedTier() const;
    void checkBossThreshold(int points);
    void checkBonusRound();
    void play(const engine::AudioClip& clip) const;

    int hundredThousandScore = 100000;
    engine::AudioSource* audio_ = nullptr;
};

} // namespace quorzy
