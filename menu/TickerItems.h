#pragma once
// One item of the news ticker: up to three coloured parts side by side, moving left across the strip at
// the ticker's speed and removing itself once it has left it. Position 0 puts the item just right of the
// strip's right edge; the strip's left edge lies at -tickerWidth.
#include "engine/core/Component.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class UIRect;
class UIText;
} // namespace engine

namespace quorzy {

// The parts of an item: rank, name and score of a leaderboard line, each drawn in the colour its text
// has in the template. All empty: a blank item as wide as the template.
using TickerText = std::array<std::string, 3>;

class TickerItems : public engine::Component {
public:
    // Scene values: the part texts, left to right, and how wide a character is taken to be (a fraction of
    // the font size) and the room kept after the last part.
    std::array<engine::UIText*, 3> parts{};
    float glyphWidth = 0.6f;
    float trailingSpace = 48;

    float tickerWidth = 0;
    float pixelPerSecond = 0;
    engine::UIRect* rt = nullptr;

    float GetXPosition() const;
    float GetWidth() const;
    // Where this item's right edge will be once it has moved this frame.
    float rightEdgeAfterThisFrame(float dt) const;

    void Initialize(float tickerWidth, float pixelPerSecond, const TickerText& message);
    void update(float dt) override;
    void onDestroy() override { *alive_ = false; }

    // False once the item has gone, for whoever keeps a pointer to it.
    std::weak_ptr<const bool> aliveFlag() const { return alive_; }

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::uint64_t movedInFrame_ = 0;
    bool moved_ = false;
};

} // namespace quorzy
