#pragma once
// A vertical scroll view: its rect is the visible frame, `content` (a child rect anchored at the top)
// holds a list that may be taller. The wheel over it, a drag inside it, or Up/Down/Page Up/Page Down/
// Home/End while it has focus move the list; what lies outside the frame is not drawn or hit.
#include "engine/ui/UI.h"

namespace engine {

class UIScrollView : public UISelectable {
public:
    UIRect* content = nullptr;
    float scrollStep = 60; // reference pixels per wheel notch or arrow key

    // 1 shows the top of the list, 0 its bottom; a list that fits reads 1.
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float position);
    // Moves the list by `pixels` reference pixels (positive: further down the list).
    void scrollBy(float pixels);
    // How far the list can move, in reference pixels.
    float range() const;

    void onKeys(Input& input) override;
    void onPointerDown(Vec2 position) override;
    // Per frame, from the UI pass: follows a drag in progress and keeps the list inside its range.
    void track(const Input& input, float uiScale);

private:
    void apply();
    float scroll_ = 0; // reference pixels from the top
    bool dragging_ = false;
    float lastY_ = 0;
};

} // namespace engine
