#pragma once
// Rewarded adverts. The desktop has no ads service, so NoAds reports that none is ever ready; a real
// service can be installed with Engine::setAds.
#include <functional>

namespace engine {

class Ads {
public:
    virtual ~Ads() = default;
    virtual bool rewardedAdReady() const = 0;
    // Shows a rewarded advert; `onReward` runs when the viewer has earned the reward.
    virtual void showRewardedAd(std::function<void()> onReward) = 0;
};

class NoAds final : public Ads {
public:
    bool rewardedAdReady() const override { return false; }
    void showRewardedAd(std::function<void()>) override {}
};

} // namespace engine
