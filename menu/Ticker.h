#pragma once
// The menu's news ticker: items scroll from right to left across the strip, edge to edge, cycling through
// `fillerItems`. A line is three parts split at "/" (rank, name, score, as the leaderboard writes them;
// parts after the third are dropped); "//" shows a blank item one item wide; "" is skipped.
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "menu/TickerItems.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorzy {

class Ticker : public engine::Component {
public:
    static inline Ticker* Instance = nullptr;
    static constexpr float kMinItemDuration = 1, kMaxItemDuration = 5000;

    // Scene values.
    engine::Template tickerItemsTemplate; // its root carries a TickerItems and a UIRect
    float itemDuration = 10;              // seconds an item takes to travel the strip's width
    std::vector<std::string> fillerItems; // at least ten: the leaderboard writes lines 0 to 9

    float width = 0;
    float pixelPerSecond = 0;
    TickerItems* currentItems = nullptr;
    int current = 0;
    int maxCount = 0;

    void onCreate() override;
    void onDestroy() override;
    void onFirstActive() override;
    void update(float dt) override;

    void AddTickerItem(const std::string& message);

    // The parts a line shows.
    static TickerText partsOf(std::string_view line);

private:
    bool currentGone() const;
    std::weak_ptr<const bool> currentAlive_;
    float frameTime_ = 0; // this frame's time, to place an item added in update() against the one before
};

} // namespace quorzy
