/*
 * Pays the bonus straight into the score manager's two totals, each capped at the int limit.
 * Without a manager only the achievement progress is reported.
 */
#include "game/powerups/FullPickupBonus.h"

#include "game/ProgressReport.h"
#include "game/score/Saturating.h"
#include "game/score/ScoreAddingManager.h"

namespace quorzy {

namespace {
constexpr int kBonusPoints = 100;
}

void fullPickupBonus() {
    if (ScoreAddingManager* score = ScoreAddingManager::instance) {
        score->myScore = saturatingAdd(score->myScore, kBonusPoints);
        score->ScoreAPI = saturatingAdd(score->ScoreAPI, kBonusPoints);
    }
    progress::longevity(kBonusPoints);
}

} // namespace quorzy
