#include "engine/ui/UI.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/ui/UIInputField.h"
#include "engine/ui/UIScrollView.h"

#include <algorithm>
#include <optional>

namespace engine {

namespace {

constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;
constexpr Color kFocusRing{1, 0.85f, 0.2f, 1};
constexpr float kFocusRingWidth = 3; // reference pixels
constexpr Color kInputCaret{0.1f, 0.08f, 0.16f, 1};

float uiScale(const Screen& screen) {
    return std::min(static_cast<float>(screen.width) / kReferenceWidth,
                    static_cast<float>(screen.height) / kReferenceHeight);
}

bool visible(const Component* c) { return c && c->isActiveAndEnabled() && !c->object().destroyPending(); }

// Root rects in draw order (sort order, then creation); each is drawn with its subtree after it.
std::vector<UIRect*> rootRects(const std::vector<UIRect*>& rects) {
    std::vector<UIRect*> roots;
    for (UIRect* r : rects)
        if (!r->parentRect()) roots.push_back(r);
    std::stable_sort(roots.begin(), roots.end(),
                     [](const UIRect* a, const UIRect* b) { return a->sortOrder < b->sortOrder; });
    return roots;
}

ScreenRect intersect(const ScreenRect& a, const ScreenRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

ScreenRect wholeScreen(const Screen& screen) {
    return {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
}

// Whether a shown rect frames its children: what lies outside it is neither drawn nor hit.
bool framesChildren(const UIRect& rect) {
    return rect.clipChildren || visible(dynamic_cast<UIScrollView*>(rect.selectable()));
}

// An image that takes the pointer, or a selectable.
bool takesPointer(const UIRect& rect) {
    const UIImage* image = rect.image();
    return (visible(image) && image->raycastTarget) || visible(rect.selectable());
}

// One shown UI object in draw order, with the frame of the scroll views it sits in and the innermost
// modal rect around it.
struct Visit {
    Object& object;
    UIRect& rect;
    ScreenRect screen;
    const ScreenRect* clip; // null: not inside a scroll view
    const Object* modal;
};

class UiWalk {
public:
    // `rects`: the world's live rects, as findComponents gives them.
    UiWalk(const std::vector<UIRect*>& rects, const Screen& screen) : screen_(screen) {
        for (UIRect* root : rootRects(rects)) visit(root->object(), nullptr, nullptr, wholeScreen(screen));
    }
    const std::vector<Visit>& visits() const { return visits_; }
    const Object* lastModal() const { return lastModal_; }

private:
    // `parent` is the screen rect of the nearest rect above, handed down so that each rect is placed once.
    void visit(Object& object, const ScreenRect* clip, const Object* modal, const ScreenRect& parent) {
        if (!object.activeInHierarchy() || object.destroyPending()) return;
        auto* rect = object.getComponent<UIRect>();
        const ScreenRect* childClip = clip;
        const ScreenRect own = rect ? rect->screenRectIn(parent, screen_) : parent;
        if (rect && visible(rect)) {
            const ScreenRect& r = own;
            if (rect->modal) modal = lastModal_ = &object;
            visits_.push_back({object, *rect, r, clip, modal});
            if (framesChildren(*rect)) {
                clips_.push_back(std::make_unique<ScreenRect>(clip ? intersect(*clip, r) : r));
                childClip = clips_.back().get();
            }
        }
        for (Object* child : object.children()) visit(*child, childClip, modal, own);
    }

    const Screen& screen_;
    std::vector<Visit> visits_;
    std::vector<std::unique_ptr<ScreenRect>> clips_; // stable addresses for the visits
    const Object* lastModal_ = nullptr;
};

struct UiHit {
    bool over = false;              // over an element that takes the pointer
    UISelectable* target = nullptr; // the topmost selectable there, unless something drawn above covers it
};

UiHit hitTest(const UiWalk& walk, Vec2 point) {
    UiHit hit;
    for (const Visit& v : walk.visits()) {
        if (!v.screen.contains(point) || (v.clip && !v.clip->contains(point)) || !takesPointer(v.rect)) continue;
        UISelectable* selectable = v.rect.selectable();
        hit.over = true;
        hit.target = visible(selectable) ? selectable : nullptr; // drawn last, so topmost
    }
    return hit;
}

// A rect as UiWalk meets it, worked out from the rect up: its screen rect, the frame of the rects above
// that clip it, and whether the walk reaches it (its root rect is live and nothing on the way down to it
// is pending destroy; an inactive object on the way leaves the rect itself inactive).
struct Placement {
    ScreenRect screen;
    std::optional<ScreenRect> clip;
    bool reached = false;
};

// Places rects one after another, keeping the last parent placed: siblings follow each other in creation
// order.
class Placer {
public:
    explicit Placer(const Screen& screen) : screen_(screen) {}

    Placement of(const UIRect& rect) {
        const UIRect* parent = rect.parentRect();
        Placement above{.screen = wholeScreen(screen_), .clip = std::nullopt, .reached = true};
        if (parent) {
            if (parent != lastParent_) {
                const Placement placed = of(*parent);
                lastParent_ = parent;
                lastParentPlaced_ = placed;
            }
            above = lastParentPlaced_;
            if (visible(parent) && framesChildren(*parent))
                above.clip = above.clip ? intersect(*above.clip, above.screen) : above.screen;
        } else {
            above.reached = !rect.destroyed() && rect.isActiveAndEnabled(); // a root of the walk
        }
        const Object* top = parent ? &parent->object() : rect.object().parent();
        for (const Object* o = &rect.object(); o != top && above.reached; o = o->parent())
            above.reached = !o->destroyPending();
        return {.screen = rect.screenRectIn(above.screen, screen_), .clip = above.clip, .reached = above.reached};
    }

private:
    const Screen& screen_;
    const UIRect* lastParent_ = nullptr;
    Placement lastParentPlaced_;
};

// hitTest's `over` without the walk, as it needs no draw order: each rect that takes the pointer is
// placed from its parents on its own.
bool pointerOver(const std::vector<UIRect*>& rects, const Screen& screen, Vec2 point) {
    Placer placer(screen);
    for (const UIRect* rect : rects) {
        if (!takesPointer(*rect)) continue;
        const Placement at = placer.of(*rect);
        if (at.reached && at.screen.contains(point) && (!at.clip || at.clip->contains(point))) return true;
    }
    return false;
}

// The selectables Tab moves through: shown, interactable, inside the last modal drawn (if any).
std::vector<UISelectable*> focusOrder(const UiWalk& walk) {
    std::vector<UISelectable*> order;
    for (const Visit& v : walk.visits()) {
        UISelectable* s = v.rect.selectable();
        if (visible(s) && s->interactable && v.modal == walk.lastModal()) order.push_back(s);
    }
    return order;
}

UISelectable* focusedIn(const UiWalk& walk) {
    for (const Visit& v : walk.visits())
        if (UISelectable* s = v.rect.selectable(); visible(s) && s->focused()) return s;
    return nullptr;
}

void moveFocus(const UiWalk& walk, bool backwards) {
    const std::vector<UISelectable*> order = focusOrder(walk);
    if (order.empty()) return;
    const auto at = std::find(order.begin(), order.end(), focusedIn(walk));
    std::size_t index = 0;
    if (at == order.end())
        index = backwards ? order.size() - 1 : 0;
    else
        index = (static_cast<std::size_t>(at - order.begin()) + (backwards ? order.size() - 1 : 1)) % order.size();
    order[index]->focus(true);
}

template <class T> T* namedComponent(World& world, const std::string& name) {
    Object* target = world.find(name);
    return target ? target->getComponent<T>() : nullptr;
}

void blurAll(World& world) {
    for (UISelectable* s : world.findComponents<UISelectable>()) s->blur();
}

DrawCommand placed(DrawCommand::Kind kind, const std::string& asset, const ScreenRect& r, Color color) {
    DrawCommand cmd;
    cmd.kind = kind;
    cmd.asset = asset;
    cmd.x = r.x;
    cmd.y = r.y;
    cmd.w = r.w;
    cmd.h = r.h;
    cmd.color = color;
    return cmd;
}

void clipTo(DrawCommand& cmd, const ScreenRect* clip) {
    if (!clip) return;
    cmd.clipX = clip->x;
    cmd.clipY = clip->y;
    cmd.clipW = clip->w;
    cmd.clipH = clip->h;
}

bool outside(const ScreenRect& r, const ScreenRect* clip) {
    return clip && intersect(r, *clip).w * intersect(r, *clip).h <= 0;
}

void appendFocusRing(RenderList& list, const ScreenRect& r, float scale, const ScreenRect* clip) {
    const float t = std::max(1.0f, kFocusRingWidth * scale);
    const ScreenRect edges[] = {{r.x - t, r.y - t, r.w + 2 * t, t},
                                {r.x - t, r.y + r.h, r.w + 2 * t, t},
                                {r.x - t, r.y, t, r.h},
                                {r.x + r.w, r.y, t, r.h}};
    for (const ScreenRect& e : edges) {
        DrawCommand cmd = placed(DrawCommand::Kind::Rect, "", e, kFocusRing);
        clipTo(cmd, clip);
        list.commands.push_back(std::move(cmd));
    }
}

void appendInputField(RenderList& list, const UIInputField& field, const ScreenRect& r, float scale,
                      const ScreenRect* clip) {
    const bool empty = field.text().empty();
    if (empty && field.placeholder.empty() && !field.focused()) return;
    const float pad = 12 * scale;
    const ScreenRect inner{r.x + pad, r.y, std::max(0.0f, r.w - 2 * pad), r.h};
    DrawCommand cmd = placed(DrawCommand::Kind::Text, empty ? field.placeholder : field.displayed(), inner,
                             empty ? field.placeholderColor : field.textColor);
    cmd.fontSize = std::max(1, static_cast<int>(static_cast<float>(field.fontSize) * scale));
    cmd.align = DrawCommand::Align::Left;
    if (field.focused()) {
        cmd.caret = empty ? 0 : static_cast<int>(field.displayedCaret());
        if (empty) cmd.asset.clear(); // the caret alone; the placeholder steps aside while typing
        cmd.color = field.textColor;
    }
    clipTo(cmd, clip);
    list.commands.push_back(std::move(cmd));
}

} // namespace

void UIRect::onCreate() {
    image_ = object().getComponent<UIImage>();
    text_ = object().getComponent<UIText>();
    button_ = object().getComponent<UIButton>();
    selectable_ = object().getComponent<UISelectable>();
}

const UIRect* UIRect::parentRect() const {
    if (!parentKnown_ || parentSeen_ != object().parent()) {
        parentSeen_ = object().parent();
        parentRect_ = nullptr;
        for (Object* p = object().parent(); p && !parentRect_; p = p->parent()) parentRect_ = p->getComponent<UIRect>();
        parentKnown_ = true;
    }
    return parentRect_;
}

ScreenRect UIRect::screenRect(const Screen& screen) const {
    ScreenRect parent = wholeScreen(screen);
    if (const UIRect* p = parentRect()) parent = p->screenRect(screen);
    return screenRectIn(parent, screen);
}

ScreenRect UIRect::screenRectIn(const ScreenRect& parent, const Screen& screen) const {
    if (stretch) return parent;
    const float scale = uiScale(screen);
    const float w = size.x * scale, h = size.y * scale;
    const float ax = parent.x + parent.w * anchor.x + offset.x * scale;
    const float ay = parent.y + parent.h * anchor.y + offset.y * scale;
    return {ax - w * pivot.x, ay - h * pivot.y, w, h};
}

void UISelectable::focus(bool byKeyboard) {
    for (UISelectable* s : object().world().findComponents<UISelectable>()) s->blur();
    focused_ = true;
    byKeyboard_ = byKeyboard;
}

void UIButton::press() {
    if (interactable && isActiveAndEnabled() && onClick) onClick();
}

void UIButton::onKeys(Input& input) {
    if (input.keyDown(Key::Enter) || input.keyDown(Key::Space)) press();
}

// Presses a button when the mouse button, or a touch, went down on it and comes up on it again.
struct PressTracker {
    static void down(UiHit hit, int touch) {
        auto* button = dynamic_cast<UIButton*>(hit.target);
        if (!button) return;
        if (touch < 0)
            button->pointerDownHere_ = true;
        else if (touch < 32)
            button->touchesDownHere_ |= 1u << touch;
    }
    static void up(World& world, UiHit hit, int touch) {
        auto* button = dynamic_cast<UIButton*>(hit.target);
        const bool wasHere =
            button && (touch < 0 ? button->pointerDownHere_ : touch < 32 && (button->touchesDownHere_ & (1u << touch)));
        for (UIButton* b : world.findComponents<UIButton>()) {
            if (touch < 0)
                b->pointerDownHere_ = false;
            else if (touch < 32)
                b->touchesDownHere_ &= ~(1u << touch);
        }
        if (wasHere) button->press();
    }
};

namespace {

// Whether the frame asks the UI more than whether the pointer is over it: a press, release or touch, a
// controller's B, Tab, or keys for a focused selectable (only the selectable of a rect gets them). Most
// frames of play ask nothing more.
bool asksMoreThanPointerOver(const std::vector<UIRect*>& rects, const Input& input) {
    const InputFrame& frame = input.frame();
    if (input.pointerDown() || input.pointerUp() || !frame.touches.empty() || frame.backPressed ||
        input.keyDown(Key::Tab))
        return true;
    for (const UIRect* rect : rects)
        if (const UISelectable* s = rect->selectable(); s && s->focused()) return true;
    return false;
}

// Hands the pointer's and the touches' presses to what they hit; returns whether any is over the UI.
bool pressWithPointers(World& world, const Input& input, const UiWalk& walk) {
    const UiHit pointer = hitTest(walk, input.pointerPosition());
    bool over = pointer.over;
    if (input.pointerDown()) {
        blurAll(world);
        if (pointer.target) pointer.target->onPointerDown(input.pointerPosition());
        PressTracker::down(pointer, -1);
    }
    if (input.pointerUp()) PressTracker::up(world, pointer, -1);
    for (const TouchPoint& t : input.frame().touches) {
        const UiHit touch = hitTest(walk, t.position);
        over = over || touch.over;
        if (t.phase == TouchPoint::Phase::Began) {
            blurAll(world);
            if (touch.target) touch.target->onPointerDown(t.position);
            PressTracker::down(touch, t.id);
        }
        if (t.phase == TouchPoint::Phase::Ended) PressTracker::up(world, touch, t.id);
    }
    return over;
}

void scrollViews(World& world, const Input& input, const Screen& screen) {
    const float scale = uiScale(screen);
    for (UIScrollView* view : world.findComponents<UIScrollView>()) {
        if (input.frame().wheel != 0 && visible(view) &&
            view->object().getComponent<UIRect>()->screenRect(screen).contains(input.pointerPosition()))
            view->scrollBy(-input.frame().wheel * view->scrollStep);
        view->track(input, scale);
    }
}

// A controller's B, Tab and the keys of the focused selectable.
void keysToFocus(const UiWalk& walk, Input& input) {
    if (input.frame().backPressed)
        for (UISelectable* s : focusOrder(walk))
            if (auto* button = dynamic_cast<UIButton*>(s); button && button->cancel) {
                button->press();
                break;
            }
    if (input.keyDown(Key::Tab))
        moveFocus(walk, input.key(Key::Shift));
    else if (UISelectable* focused = focusedIn(walk))
        focused->onKeys(input);
}

// Clicks and typing that scripts address to objects by name.
void scriptedInput(World& world, const Input& input) {
    for (const std::string& name : input.frame().clickedButtons) {
        if (auto* button = namedComponent<UIButton>(world, name))
            button->press();
        else
            world.engine().log().line("Click: no active button named '" + name + "'");
    }
    for (const auto& [name, text] : input.frame().typed) {
        auto* field = namedComponent<UIInputField>(world, name);
        if (!field) {
            world.engine().log().line("Type: no active input field named '" + name + "'");
            continue;
        }
        field->focus(false);
        field->insert(text);
    }
}

} // namespace

void processUiInput(World& world, Input& input, const Screen& screen) {
    // The walk in draw order is taken before any handler runs, so all of this frame's input meets the
    // UI as it was when the frame began.
    const std::vector<UIRect*> rects = world.findComponents<UIRect>();
    std::optional<UiWalk> walk;
    if (asksMoreThanPointerOver(rects, input)) walk.emplace(rects, screen);
    input.setPointerOverUI(walk ? pressWithPointers(world, input, *walk)
                                : pointerOver(rects, screen, input.pointerPosition()));
    scrollViews(world, input, screen);
    if (walk) keysToFocus(*walk, input);
    scriptedInput(world, input);
}

void appendUi(World& world, const Screen& screen, RenderList& list) {
    const float scale = uiScale(screen);
    const auto* textScale = world.findComponent<UITextScale>();
    const float textSize = scale * (textScale ? textScale->scale : 1.0f);
    const UiWalk walk(world.findComponents<UIRect>(), screen);
    for (const Visit& v : walk.visits()) {
        const ScreenRect& r = v.screen;
        if (outside(r, v.clip)) continue;
        if (UIImage* image = v.rect.image(); visible(image)) {
            DrawCommand cmd = placed(image->sprite.empty() ? DrawCommand::Kind::Rect : DrawCommand::Kind::Sprite,
                                     image->sprite, r, image->color);
            cmd.fill = clamp01(image->fillAmount);
            cmd.rotation = v.object.rotation(); // a turning spinner
            if (UIButton* button = v.rect.button(); button && !button->interactable)
                cmd.color = {cmd.color.r * 0.5f, cmd.color.g * 0.5f, cmd.color.b * 0.5f, cmd.color.a};
            clipTo(cmd, v.clip);
            list.commands.push_back(std::move(cmd));
        }
        if (UIText* text = v.rect.text(); visible(text) && !text->text.empty()) {
            DrawCommand cmd = placed(DrawCommand::Kind::Text, text->text, r, text->color);
            cmd.fontSize = std::max(1, static_cast<int>(static_cast<float>(text->fontSize) * textSize));
            cmd.align = text->align;
            cmd.shrinkToFit = text->shrinkToFit;
            clipTo(cmd, v.clip);
            list.commands.push_back(std::move(cmd));
        }
        UISelectable* s = v.rect.selectable();
        if (auto* field = dynamic_cast<UIInputField*>(s); visible(field))
            appendInputField(list, *field, r, scale, v.clip);
        if (visible(s) && s->focusRingShown()) appendFocusRing(list, r, scale, v.clip);
    }
}

} // namespace engine
