/*
 * Handles continuing a run and earning peanuts from an advert. Continuing carries state across a
 * scene reload through the preferences: AdWatched() stores score, letter count and a used mark,
 * and onCreate() reads that mark to disable the button. The peanut path asks for an advert first,
 * and the reward is paid from the callback given to showRewardedAd().
 */
#include "game/AdsController.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"
#include "game/GameStateManager.h"
#include "game/ProgressReport.h"
#include "game/ZerazuScript.h"
#include "game/score/ScoreAddingManager.h"
#include "names/SavedKeys.h"
#include "net/NetworkAPImanager.h"

namespace quorzy {

namespace {
constexpr int kAdvertReward = 100;
constexpr float kNoAdsMessageSeconds = 3;
const std::string kWatchAdsMission = "Watch 3 Ads";
} // namespace

void AdsController::onCreate() {
    AdsC = this;
    // A missing key falls back to the default, so the button is disabled only when the stored or
    // default value is kNo.
    const bool continueUsed =
        engine().prefs().getString(keys::kContinueOption, keys::kContinueOptionDefault) == keys::kNo;
    if (continueUsed && ContinueButton) ContinueButton->interactable = false;
}

void AdsController::onDestroy() {
    // Clears the shared pointer only if it still refers to this object, so a controller created
    // before this one is destroyed stays registered.
    if (AdsC == this) AdsC = nullptr;
}

void AdsController::WatchAdToContinue() { AdWatched(); }

void AdsController::AdWatched() {
    progress::mission(kWatchAdsMission);
    engine::Preferences& prefs = engine().prefs();
    // Saved before the scene is loaded again below; a missing manager leaves its stored value
    // unchanged.
    if (ScoreAddingManager* score = ScoreAddingManager::instance) prefs.setInt(keys::kMyScore, score->myScore);
    if (ZerazuScript* avatar = ZerazuScript::instance) prefs.setInt(keys::kMegaCount, avatar->MegaLetterCount);
    prefs.setString(keys::kContinueOption, keys::kNo);
    GameStateManager::GameState = GameState::Intro;
    engine().scenes().load(engine().scenes().activeName());
}

void AdsController::WatchAdToGet100Peanuts() {
    engine::Ads& ads = engine().ads();
    if (!ads.rewardedAdReady()) {
        if (NoAdsMsgForPeanuts) NoAdsMsgForPeanuts->setActive(true);
        // The message is hidden again after 3 seconds by the delayed call.
        invoke("TurnOffNoAdsMsg", kNoAdsMessageSeconds, [this] { TurnOffNoAdsMsg(); });
        return;
    }
    ads.showRewardedAd([this] { PeanutReward(); });
}

void AdsController::PeanutReward() {
    engine::Preferences& prefs = engine().prefs();
    prefs.setInt(keys::kTotalPeanuts, prefs.getInt(keys::kTotalPeanuts) + kAdvertReward);
    if (watchAdButton) watchAdButton->interactable = false;
    progress::mission(kWatchAdsMission);
    // The total is read back after the write above, so the API gets the new sum: 250 stored
    // peanuts are sent as 350.
    if (NetworkAPImanager* api = NetworkAPImanager::instance)
        api->UpdateData(std::string(keys::kTotalPeanuts), prefs.getInt(keys::kTotalPeanuts));
}

void AdsController::TurnOffNoAdsMsg() {
    if (NoAdsMsg) NoAdsMsg->setActive(false);
    if (NoAdsMsgForPeanuts) NoAdsMsgForPeanuts->setActive(false);
}

} // namespace quorzy
