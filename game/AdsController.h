#pragma once
// The game-over panel: continue once per run, +100 peanuts for a rewarded advert, and the no-advert
// message when the platform has none to show.
#include "engine/core/Component.h"

namespace engine {
class UIButton;
}

namespace quorzy {

class AdsController : public engine::Component {
public:
    static inline AdsController* AdsC = nullptr;

    engine::UIButton* ContinueButton = nullptr;
    engine::UIButton* watchAdButton = nullptr;
    engine::Object* NoAdsMsg = nullptr;
    engine::Object* NoAdsMsgForPeanuts = nullptr;

    void onCreate() override;
    void onDestroy() override;

    void WatchAdToContinue();
    void AdWatched();
    void WatchAdToGet100Peanuts();
    void PeanutReward();
    void TurnOffNoAdsMsg();
};

} // namespace quorzy
