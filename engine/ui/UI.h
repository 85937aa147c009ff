#pragma once
// Screen-space UI. Layout is in reference pixels of a 1280 x 720 screen, scaled uniformly to the real
// screen. A UIRect sits in its parent UIRect (or the screen): `anchor` picks a point of the parent
// (0,0 top-left .. 1,1 bottom-right), `offset` moves from there, `pivot` picks the point of this rect
// that lands on it. Images, texts and buttons need a UIRect on the same object.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Render.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Input;
class Object;
class UIButton;
class UIImage;
class UISelectable;
class UIText;
class World;
struct Screen;

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

class UIRect : public Component {
public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 offset;
    Vec2 size{100, 100};
    int sortOrder = 0;    // among root rects; children draw after their parent
    bool stretch = false; // fill the parent rect, ignoring anchor, pivot, offset and size
    // While shown, keyboard focus stays among the elements inside it (the last modal drawn wins).
    bool modal = false;
    // What lies outside this rect is neither drawn nor hit, as inside a scroll view's frame.
    bool clipChildren = false;

    ScreenRect screenRect(const Screen& screen) const;
    // The same, given the screen rect of the nearest rect above this one (the screen when there is none).
    ScreenRect screenRectIn(const ScreenRect& parent, const Screen& screen) const;

    // The image, text and button on the same object, found when the rect wakes (UI is built by
    // builders, so they are all there by then).
    void onCreate() override;
    UIImage* image() const { return image_; }
    UIText* text() const { return text_; }
    UIButton* button() const { return button_; }
    UISelectable* selectable() const { return selectable_; }
    // The nearest rect among the object's parents, looked up again when the object's parent changes.
    const UIRect* parentRect() const;

private:
    UIImage* image_ = nullptr;
    UIText* text_ = nullptr;
    UIButton* button_ = nullptr;
    UISelectable* selectable_ = nullptr;
    mutable const Object* parentSeen_ = nullptr;
    mutable const UIRect* parentRect_ = nullptr;
    mutable bool parentKnown_ = false;
};

// A solid panel when `sprite` is empty, else the sprite stretched over the rect, turned by its object's
// rotation about the rect's centre.
class UIImage : public Component {
public:
    std::string sprite;
    Color color;
    float fillAmount = 1;
    bool raycastTarget = true; // takes the pointer, so taps on it are "over the UI"
};

class UIText : public Component {
public:
    std::string text;
    int fontSize = 32; // reference pixels
    Color color;
    DrawCommand::Align align = DrawCommand::Align::Center;
    bool shrinkToFit = true; // a smaller size when the text is wider than its rect; never drawn outside it
};

// Draws every UI text of the world `scale` times its size (the first active one counts); texts that
// shrink to fit still stay inside their rects.
class UITextScale : public Component {
public:
    float scale = 1;
};

// What takes keyboard focus: Tab and Shift+Tab move it through the shown, interactable selectables in
// draw order; the focused one gets the frame's keys. Focus moved by the keyboard draws a ring.
class UISelectable : public Component {
public:
    bool interactable = true;
    bool focused() const { return focused_; }
    bool focusRingShown() const { return focused_ && byKeyboard_; }
    // Focuses this one and clears every other selectable of the world.
    void focus(bool byKeyboard);
    void blur() { focused_ = false; }
    virtual void onKeys(Input&) {}
    // A press of the primary pointer or a touch on it; `position` in screen pixels.
    virtual void onPointerDown(Vec2 /*position*/) {}

private:
    bool focused_ = false;
    bool byKeyboard_ = false;
};

class UIButton : public UISelectable {
public:
    std::function<void()> onClick;
    // The way back out of its panel: a controller's B presses it while it can take the focus.
    bool cancel = false;
    // Presses the button as a click would; does nothing while not interactable or inactive.
    void press();
    // Enter or Space while focused.
    void onKeys(Input& input) override;

private:
    friend struct PressTracker;
    bool pointerDownHere_ = false;
    std::uint32_t touchesDownHere_ = 0; // bit n: touch n went down here
};

// Per frame: marks whether the pointer is over the UI; presses buttons (the mouse button or a touch going
// down and up on the same button, Enter or Space on the focused one, or a scripted click by object name);
// presses the back button of the panel shown for a controller's B;
// moves keyboard focus; feeds typing to the focused input field and scripted typing to fields by name;
// scrolls scroll views. Scripted clicks or typing for unknown objects are logged.
void processUiInput(World& world, Input& input, const Screen& screen);

// Appends the UI of `world` to the list, parents before children.
void appendUi(World& world, const Screen& screen, RenderList& list);

} // namespace engine
