#include "menu/TickerItems.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"
#include "engine/ui/Utf8.h"

namespace quorzy {

float TickerItems::GetXPosition() const { return rt ? rt->offset.x : 0; }

float TickerItems::GetWidth() const { return rt ? rt->size.x : 0; }

float TickerItems::rightEdgeAfterThisFrame(float dt) const {
    const bool movedAlready = moved_ && movedInFrame_ == engine().time().frameCount;
    return GetXPosition() + GetWidth() - (movedAlready ? 0 : pixelPerSecond * dt);
}

void TickerItems::Initialize(float width, float speed, const TickerText& message) {
    tickerWidth = width;
    pixelPerSecond = speed;
    rt = object().getComponent<engine::UIRect>();
    // The parts sit edge to edge, each as wide as its text is expected to be; a text that comes out wider
    // shrinks to its slot rather than running into the next part.
    float x = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        engine::UIText* text = parts[i];
        if (!text) continue;
        text->text = message[i];
        auto* slot = text->object().getComponent<engine::UIRect>();
        const float w = static_cast<float>(engine::utf8::codePointCount(message[i])) *
                        static_cast<float>(text->fontSize) * glyphWidth;
        if (slot) {
            slot->offset.x = x;
            slot->size.x = w;
        }
        x += w;
    }
    if (rt && x > 0) rt->size.x = x + trailingSpace;
}

void TickerItems::update(float dt) {
    if (!rt) return;
    rt->offset.x -= pixelPerSecond * dt;
    moved_ = true;
    movedInFrame_ = engine().time().frameCount;
    if (GetXPosition() <= 0 - tickerWidth - GetWidth()) object().world().destroy(object());
}

} // namespace quorzy
