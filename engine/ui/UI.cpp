#include "engine/ui/UI.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"

#include <algorithm>

namespace engine {

namespace {

constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

float uiScale(const Screen& screen) {
    return std::min(static_cast<float>(screen.width) / kReferenceWidth,
                    static_cast<float>(screen.height) / kReferenceHeight);
}


bool visible(const Component* c) { return c && c->isActiveAndEnabled() && !c->object().destroyPending(); }

// Root rects in draw order (sort order, then creation); each is drawn with its subtree after it.
std::vector<UIRect*> rootRects(World& world) {
    std::vector<UIRect*> roots;
    for (UIRect* r : world.findComponents<UIRect>())
        if (!r->parentRect()) roots.push_back(r);
    std::stable_sort(roots.begin(), roots.end(), [](const UIRect* a, const UIRect* b) { return a->sortOrder < b->sortOrder; });
    return roots;
}

void visit(Object& object, const std::function<void(Object&)>& call) {
    if (!object.activeInHierarchy() || object.destroyPending()) return;
    call(object);
    for (Object* child : object.children()) visit(*child, call);
}

void forEachUiObject(World& world, const std::function<void(Object&)>& call) {
    for (UIRect* root : rootRects(world)) visit(root->object(), call);
}

struct UiHit {
    bool over = false;            // over an element that takes the pointer
    UIButton* button = nullptr;   // the topmost button there
};

UiHit hitTest(World& world, const Screen& screen, Vec2 point) {
    UiHit hit;
    forEachUiObject(world, [&](Object& o) {
        auto* rect = o.getComponent<UIRect>();
        if (!rect || !rect->screenRect(screen).contains(point)) return;
        UIImage* image = rect->image();
        UIButton* button = rect->button();
        if ((visible(image) && image->raycastTarget) || visible(button)) hit.over = true;
        if (visible(button)) hit.button = button; // drawn last, so topmost
    });
    return hit;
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

} // namespace

void UIRect::onCreate() {
    image_ = object().getComponent<UIImage>();
    text_ = object().getComponent<UIText>();
    button_ = object().getComponent<UIButton>();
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
    ScreenRect parent{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    if (const UIRect* p = parentRect()) parent = p->screenRect(screen);
    if (stretch) return parent;
    const float scale = uiScale(screen);
    const float w = size.x * scale, h = size.y * scale;
    const float ax = parent.x + parent.w * anchor.x + offset.x * scale;
    const float ay = parent.y + parent.h * anchor.y + offset.y * scale;
    return {ax - w * pivot.x, ay - h * pivot.y, w, h};
}

void UIButton::press() {
    if (interactable && isActiveAndEnabled() && onClick) onClick();
}

void processUiInput(World& world, Input& input, const Screen& screen) {
    const UiHit pointer = hitTest(world, screen, input.pointerPosition());
    bool over = pointer.over;
    for (const TouchPoint& t : input.frame().touches) over = over || hitTest(world, screen, t.position).over;
    input.setPointerOverUI(over);
    if (pointer.button && input.pointerUp()) pointer.button->press();

    for (const std::string& name : input.frame().clickedButtons) {
        Object* target = world.find(name);
        UIButton* button = target ? target->getComponent<UIButton>() : nullptr;
        if (!button) {
            world.engine().log().line("Click: no active button named '" + name + "'");
            continue;
        }
        button->press();
    }
}

void appendUi(World& world, const Screen& screen, RenderList& list) {
    const float scale = uiScale(screen);
    forEachUiObject(world, [&](Object& o) {
        auto* rect = o.getComponent<UIRect>();
        if (!visible(rect)) return;
        const ScreenRect r = rect->screenRect(screen);
        if (UIImage* image = rect->image(); visible(image)) {
            DrawCommand cmd = placed(image->sprite.empty() ? DrawCommand::Kind::Rect : DrawCommand::Kind::Sprite,
                                     image->sprite, r, image->color);
            cmd.fill = clamp01(image->fillAmount);
            cmd.rotation = o.rotation(); // a turning image (the loading indicator) turns about its centre
            if (UIButton* button = rect->button(); button && !button->interactable)
                cmd.color = {cmd.color.r * 0.5f, cmd.color.g * 0.5f, cmd.color.b * 0.5f, cmd.color.a};
            list.commands.push_back(std::move(cmd));
        }
        if (UIText* text = rect->text(); visible(text) && !text->text.empty()) {
            DrawCommand cmd = placed(DrawCommand::Kind::Text, text->text, r, text->color);
            cmd.fontSize = std::max(1, static_cast<int>(static_cast<float>(text->fontSize) * scale));
            cmd.align = text->align;
            list.commands.push_back(std::move(cmd));
        }
    });
}

} // namespace engine
