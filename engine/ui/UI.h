#pragma once
// Screen-space UI. Layout is in reference pixels of a 1280 x 720 screen, scaled uniformly to the real
// screen. A UIRect sits in its parent UIRect (or the screen): `anchor` picks a point of the parent
// (0,0 top-left .. 1,1 bottom-right), `offset` moves from there, `pivot` picks the point of this rect
// that lands on it. Images, texts and buttons need a UIRect on the same object.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Render.h"

#include <functional>
#include <string>

namespace engine {

class Input;
class Object;
class UIButton;
class UIImage;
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
    int sortOrder = 0; // among root rects; children draw after their parent
    bool stretch = false; // fill the parent rect, ignoring anchor, pivot, offset and size

    ScreenRect screenRect(const Screen& screen) const;

    // The image, text and button on the same object, found when the rect wakes (UI is built by
    // builders, so they are all there by then).
    void onCreate() override;
    UIImage* image() const { return image_; }
    UIText* text() const { return text_; }
    UIButton* button() const { return button_; }
    // The nearest rect among the object's parents, looked up again when the object's parent changes.
    const UIRect* parentRect() const;

private:
    UIImage* image_ = nullptr;
    UIText* text_ = nullptr;
    UIButton* button_ = nullptr;
    mutable const Object* parentSeen_ = nullptr;
    mutable const UIRect* parentRect_ = nullptr;
    mutable bool parentKnown_ = false;
};

// A solid panel when `sprite` is empty, else the sprite stretched over the rect.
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
};

class UIButton : public Component {
public:
    std::function<void()> onClick;
    bool interactable = true;
    // Presses the button as a click would; does nothing while not interactable or inactive.
    void press();
};

// Per frame: marks whether the pointer is over the UI and clicks buttons (press and release on the
// same button, or a scripted click by object name). Scripted clicks of unknown buttons are logged.
void processUiInput(World& world, Input& input, const Screen& screen);

// Appends the UI of `world` to the list, parents before children.
void appendUi(World& world, const Screen& screen, RenderList& list);

} // namespace engine
