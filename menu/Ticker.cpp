/*
 * Decides when the next item enters and where, while the items move and remove themselves. First
 * activation measures the strip and fixes the speed handed to each item; update() then adds a line
 * whenever the newest item has fully entered. Because items can vanish by themselves, currentItems
 * is used only after currentGone() has checked its life flag.
 */
#include "menu/Ticker.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"

#include <algorithm>

namespace quorzy {

namespace {
constexpr std::string_view kBlankLine = "//";
} // namespace

void Ticker::onCreate() { Instance = this; }

void Ticker::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void Ticker::onFirstActive() {
    const auto* rect = object().getComponent<engine::UIRect>();
    width = rect ? rect->size.x : 0;
    maxCount = static_cast<int>(fillerItems.size());
    // Clamping also keeps the divisor at 1 or more: a strip 1000 wide over 10 seconds gives 100
    // per second.
    itemDuration = std::clamp(itemDuration, kMinItemDuration, kMaxItemDuration);
    pixelPerSecond = width / itemDuration;
    if (!fillerItems.empty()) AddTickerItem(fillerItems[0]);
}

bool Ticker::currentGone() const {
    const auto alive = currentAlive_.lock();
    return !currentItems || !alive || !*alive;
}

void Ticker::update(float dt) {
    if (maxCount <= 0 || fillerItems.empty()) return;
    if (currentGone()) currentItems = nullptr;
    // An item 300 wide starts at 0 and holds back the next until it passes -300, when its right
    // edge reaches the strip's right edge.
    if (currentItems && currentItems->GetXPosition() > -currentItems->GetWidth()) return;
    frameTime_ = dt;
    // The list may have been shortened since the start: never read past its end.
    if (current >= static_cast<int>(fillerItems.size())) current = 0;
    AddTickerItem(fillerItems[static_cast<std::size_t>(current)]);
    current = current + 1 >= maxCount ? 0 : current + 1;
}

// "1/Ann/250" becomes "1:", "Ann:" and "250". The colons are added even to empty parts, which is
// why AddTickerItem handles the blank line separately.
TickerText Ticker::partsOf(std::string_view line) {
    TickerText parts;
    std::size_t part = 0;
    for (char c : line) {
        if (c == '/') {
            if (++part >= parts.size()) break;
            continue;
        }
        parts[part] += c;
    }
    parts[0] += ":";
    parts[1] += ":";
    return parts;
}

void Ticker::AddTickerItem(const std::string& message) {
    if (message.empty() || !tickerItemsTemplate) return;
    engine::World& world = object().world();
    // Edge to edge with the item before it, wherever that one has got to.
    const float x = currentGone() ? 0 : currentItems->rightEdgeAfterThisFrame(frameTime_);
    engine::Object& item = world.instantiate(tickerItemsTemplate, {}, &object());
    auto* items = item.getComponent<TickerItems>();
    if (!items) {
        world.destroy(item);
        return;
    }
    items->Initialize(width, pixelPerSecond, message == kBlankLine ? TickerText{} : partsOf(message));
    // Initialize sets rt, so the position can only be applied after it.
    if (items->rt) items->rt->offset.x = x;
    currentItems = items;
    currentAlive_ = items->aliveFlag();
}

} // namespace quorzy
