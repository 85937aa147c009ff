/*
 * Scrolls by moving the content rect up inside the frame. Keys, drags and direct positioning all
 * change scroll_, then go through apply(), which clamps it to the range and writes it to the
 * content's offset. A drag starts in onPointerDown and is followed by track() on later frames.
 */
#include "engine/ui/UIScrollView.h"

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

float UIScrollView::range() const {
    const auto* frame = object().getComponent<UIRect>();
    if (!content || !frame) return 0;
    return std::max(0.0f, content->size.y - frame->size.y);
}

float UIScrollView::verticalNormalizedPosition() const {
    const float r = range();
    // With a range of 200 and scroll_ at 50 this gives 0.75. Testing r first avoids dividing by
    // zero when the list fits.
    return r > 0 ? 1 - std::clamp(scroll_, 0.0f, r) / r : 1;
}

void UIScrollView::setVerticalNormalizedPosition(float position) {
    scroll_ = (1 - clamp01(position)) * range();
    apply();
}

void UIScrollView::scrollBy(float pixels) {
    scroll_ += pixels;
    apply();
}

void UIScrollView::apply() {
    scroll_ = std::clamp(scroll_, 0.0f, range());
    if (content) content->offset.y = -scroll_;
}

void UIScrollView::onKeys(Input& input) {
    // A positive range() proves the UIRect exists, so it can be dereferenced here. A 400-pixel
    // frame pages by 360, leaving some of the old view visible.
    const float page = std::max(scrollStep, range() > 0 ? object().getComponent<UIRect>()->size.y * 0.9f : 0);
    if (input.keyDownOrRepeat(Key::Down)) scrollBy(scrollStep);
    if (input.keyDownOrRepeat(Key::Up)) scrollBy(-scrollStep);
    if (input.keyDownOrRepeat(Key::PageDown)) scrollBy(page);
    if (input.keyDownOrRepeat(Key::PageUp)) scrollBy(-page);
    if (input.keyDown(Key::Home)) setVerticalNormalizedPosition(1);
    if (input.keyDown(Key::End)) setVerticalNormalizedPosition(0);
}

void UIScrollView::onPointerDown(Vec2 position) {
    dragging_ = true;
    lastY_ = position.y;
}

void UIScrollView::track(const Input& input, float uiScale) {
    if (dragging_) {
        const bool touching = input.touchCount() > 0;
        const bool held = input.frame().pointerHeld || touching;
        const float y = touching ? input.touch(0).position.y : input.pointerPosition().y;
        // Screen pixels become reference pixels: moving from y 400 to 370 at scale 1.5 scrolls 20
        // further down the list.
        if (uiScale > 0) scroll_ -= (y - lastY_) / uiScale;
        lastY_ = y;
        if (!held || input.pointerUp()) dragging_ = false;
    }
    // Applied without a drag too, so a list that shrank is pulled back into range.
    apply();
}

} // namespace engine
