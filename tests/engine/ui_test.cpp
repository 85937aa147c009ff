// The UI pass through a headless engine: buttons pressed by mouse, touch, keyboard and script; keyboard
// focus; the text field's editing; the scroll view.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/ui/UIInputField.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/Utf8.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using testing_support::HeadlessEngine;

// Plays whole input frames into a headless engine and checks what the UI makes of them. Helpers
// build objects and one-frame inputs: this one places a rect by its top left corner, measured from
// its parent's, and the ones below add buttons or fill in pointer, touch and key state. A test
// creates its objects, calls wakePending once, then sends one InputFrame per engine frame, so a
// click may take one frame or several. Focus, caret and scroll position live in the components and
// carry over from frame to frame.
Object& rectObject(World& world, std::string name, Vec2 offset, Vec2 size, Object* parent = nullptr) {
    Object& o = world.create(std::move(name), parent);
    auto& rect = o.addComponent<UIRect>();
    rect.anchor = {0, 0};
    rect.pivot = {0, 0};
    rect.offset = offset;
    rect.size = size;
    return o;
}

// A button at (x, y) of the 1280 x 720 screen, 100 x 50, that counts its presses.
UIButton& countingButton(World& world, std::string name, Vec2 at, int& presses, Object* parent = nullptr) {
    Object& o = rectObject(world, std::move(name), at, {100, 50}, parent);
    o.addComponent<UIImage>();
    auto& button = o.addComponent<UIButton>();
    // The counter is held by reference, so the caller's int must live as long as the button can be
    // pressed.
    button.onClick = [&presses] { ++presses; };
    return button;
}

InputFrame pointer(bool down, bool up, Vec2 at) {
    InputFrame f;
    f.pointerPressed = down;
    f.pointerReleased = up;
    // Held follows down alone: a press and release in one frame also reads as held, while a later
    // drag frame has to set it by hand.
    f.pointerHeld = down;
    f.pointerPosition = at;
    return f;
}

InputFrame touch(TouchPoint::Phase phase, Vec2 at, int id = 0) {
    // The pointer fields keep their defaults, so a touch test sends no mouse input along.
    InputFrame f;
    f.touches.push_back({id, at, phase});
    return f;
}

InputFrame keys(std::vector<Key> pressed, std::vector<Key> held = {}) {
    InputFrame f;
    f.keysPressed = std::move(pressed);
    f.keysHeld = std::move(held);
    return f;
}

TEST(UiButtons, MouseAndTouchPressWhenTheyGoDownAndUpOnTheSameButton) {
    using Phase = TouchPoint::Phase;
    // First covers x 0 to 100 and Second x 200 to 300, both y 0 to 50, so these points are on
    // First, on Second and on neither.
    const Vec2 on{50, 30}, other{250, 30}, off{600, 600};
    const struct {
        const char* name;
        std::vector<InputFrame> frames;
        int pressesOfFirst;
    } cases[] = {
        {"click", {pointer(true, false, on), pointer(false, true, on)}, 1},
        {"press and release in one frame", {pointer(true, true, on)}, 1},
        {"released on another button", {pointer(true, false, on), pointer(false, true, other)}, 0},
        {"pressed elsewhere, released here", {pointer(true, false, off), pointer(false, true, on)}, 0},
        {"tap", {touch(Phase::Began, on), touch(Phase::Stationary, on), touch(Phase::Ended, on)}, 1},
        {"touch slides off", {touch(Phase::Began, on), touch(Phase::Moved, off), touch(Phase::Ended, off)}, 0},
        {"second finger taps", {touch(Phase::Began, on, 3), touch(Phase::Ended, on, 3)}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so that a press left open by one case cannot complete in the
        // next.
        HeadlessEngine e;
        int first = 0, second = 0;
        countingButton(e.world(), "First", {0, 0}, first);
        countingButton(e.world(), "Second", {200, 0}, second);
        e.world().wakePending();
        for (const InputFrame& f : c.frames) e.frame(f);
        EXPECT_EQ(c.pressesOfFirst, first);
        // Second stays at 0 in each case, even where the release lands on it: a press has to begin
        // there too.
        EXPECT_EQ(0, second);
    }
}

TEST(UiButtons, APanelDrawnAboveCoversTheButtonsBelowIt) {
    HeadlessEngine e;
    int below = 0, onPanel = 0;
    countingButton(e.world(), "Below", {0, 0}, below);
    // Created after Below, so it is drawn above it. It has no button itself, yet its image stops
    // the pointer at (50, 30).
    Object& panel = rectObject(e.world(), "Panel", {0, 0}, {400, 200});
    panel.addComponent<UIImage>();
    countingButton(e.world(), "OnPanel", {250, 100}, onPanel, &panel);
    e.world().wakePending();
    e.frame(pointer(true, true, {50, 30}));
    // On the panel's own button, which spans x 250 to 350 and y 100 to 150: a panel does not block
    // its children.
    e.frame(pointer(true, true, {300, 120}));
    EXPECT_EQ(0, below);
    EXPECT_EQ(1, onPanel);
    EXPECT_TRUE(e->input().pointerOverUI());
}

TEST(UiPointer, OverTheUiIsTheSameWhenHoveringAsWhenPressing) {
    // A panel at (100, 100), 400 x 200, holding an object without a rect that holds a child rect reaching
    // out of the panel, at (450, 250), 100 x 100.
    enum class Panel { Shown, Hidden, RectOff, PendingDestroy, PendingDestroyBeforeTheChild };
    // The panel spans (100, 100) to (500, 300) and the child (450, 250) to (550, 350). So (470,
    // 270) is on both, and (520, 320) on the child alone.
    const Vec2 onPanel{150, 150}, onBoth{470, 270}, onChildOnly{520, 320};
    const struct {
        const char* name;
        Vec2 at;
        Panel panel;
        bool panelTakesPointer, panelClips, over;
    } cases[] = {
        {"on the panel", onPanel, Panel::Shown, true, false, true},
        {"on an image that lets the pointer through", onPanel, Panel::Shown, false, false, false},
        {"beside everything", {900, 600}, Panel::Shown, true, false, false},
        {"on a hidden panel", onPanel, Panel::Hidden, true, false, false},
        {"on the child, placed within the panel", onBoth, Panel::Shown, false, false, true},
        {"on the child where the panel clips it away", onChildOnly, Panel::Shown, true, true, false},
        {"on the child out of the panel, unclipped", onChildOnly, Panel::Shown, true, false, true},
        {"on the child of a panel whose rect is off", onBoth, Panel::RectOff, false, false, false},
        {"on the child of a panel being destroyed", onBoth, Panel::PendingDestroy, false, false, false},
        {"on a child made under a panel being destroyed", onBoth, Panel::PendingDestroyBeforeTheChild, false, false,
         false},
    };
    for (const auto& c : cases) {
        // The same answer is expected with the button up and down; only the pressed state differs
        // between the two runs.
        for (const bool pressing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (pressing ? ", pressing" : ", hovering"));
            HeadlessEngine e;
            Object& panel = rectObject(e.world(), "Panel", {100, 100}, {400, 200});
            // With this off the panel lets the pointer through, so a hit can come from the child
            // alone.
            panel.addComponent<UIImage>().raycastTarget = c.panelTakesPointer;
            panel.getComponent<UIRect>()->clipChildren = c.panelClips;
            // Destroying only marks the object, which is why a child can still be created under it
            // in the next lines.
            if (c.panel == Panel::PendingDestroyBeforeTheChild) e.world().destroy(panel);
            Object& holder = e.world().create("Holder", &panel);
            rectObject(e.world(), "Child", {350, 150}, {100, 100}, &holder).addComponent<UIImage>();
            e.world().wakePending();
            panel.setActive(c.panel != Panel::Hidden);
            panel.getComponent<UIRect>()->setEnabled(c.panel != Panel::RectOff);
            if (c.panel == Panel::PendingDestroy) e.world().destroy(panel);
            // One frame after the change is enough: a panel hidden, switched off or marked for
            // destruction stops taking the pointer at once, and its child with it.
            e.frame(pointer(pressing, false, c.at));
            EXPECT_EQ(c.over, e->input().pointerOverUI());
        }
    }
}

TEST(UiFocus, TabMovesThroughTheShownButtonsAndEnterOrSpacePresses) {
    HeadlessEngine e;
    int a = 0, b = 0, hidden = 0, off = 0;
    countingButton(e.world(), "A", {0, 0}, a);
    // Hidden and Off lie between A and B, so each Tab from A has to step over both kinds of
    // unusable button.
    countingButton(e.world(), "Hidden", {0, 100}, hidden).object().setActive(false);
    countingButton(e.world(), "Off", {0, 200}, off).interactable = false;
    UIButton& second = countingButton(e.world(), "B", {0, 300}, b);
    e.world().wakePending();
    // The first Tab lands on A and Enter presses it. The next goes past Hidden and Off to B, which
    // Space presses.
    e.frame(keys({Key::Tab}));
    e.frame(keys({Key::Enter}));
    e.frame(keys({Key::Tab}));
    EXPECT_TRUE(second.focusRingShown());
    e.frame(keys({Key::Space}));
    e.frame(keys({Key::Tab}));               // wraps round to A
    e.frame(keys({Key::Tab}, {Key::Shift})); // and back to B
    e.frame(keys({Key::Enter}));
    EXPECT_EQ(1, a);
    // Once by Space and once by the last Enter, after the focus went to A and back.
    EXPECT_EQ(2, b);
    EXPECT_EQ(0, hidden + off);
}

TEST(UiFocus, AShownModalPanelKeepsTheFocusInside) {
    HeadlessEngine e;
    int outside = 0, inside = 0;
    countingButton(e.world(), "Outside", {0, 0}, outside);
    Object& panel = rectObject(e.world(), "Panel", {300, 0}, {400, 400});
    panel.getComponent<UIRect>()->modal = true;
    countingButton(e.world(), "Inside", {10, 10}, inside, &panel);
    e.world().wakePending();
    // Three Tabs for two buttons: if the focus could leave the panel, it would go Outside, Inside,
    // Outside, and Enter would press the wrong one.
    for (int i = 0; i < 3; ++i) e.frame(keys({Key::Tab}));
    e.frame(keys({Key::Enter}));
    EXPECT_EQ(0, outside);
    EXPECT_EQ(1, inside);
}

// A focused input field in an engine of its own, with one frame for each typed text or key. The
// field's submit callback holds this object's address, so a Form has to stay where it was built.
struct Form {
    HeadlessEngine e;
    UIInputField* field = nullptr;
    int submitted = 0;
    explicit Form(std::size_t limit = UIInputField::kDefaultLimit, bool masked = false) {
        Object& o = rectObject(e.world(), "Field", {0, 0}, {400, 60});
        o.addComponent<UIImage>();
        field = &o.addComponent<UIInputField>();
        field->characterLimit = limit;
        field->masked = masked;
        field->onSubmit = [this] { ++submitted; };
        e.world().wakePending();
        e.frame(pointer(true, true, {20, 20})); // a click focuses it
    }
    void type(std::string text) {
        InputFrame f;
        f.textEntered = std::move(text);
        e.frame(f);
    }
    void press(Key key) { e.frame(keys({key})); }
};

// Each case types into an empty field and presses keys in order, then compares text and caret. In
// "left then type", "ac" leaves the caret at 2, Left moves it to 1, and "b" goes in there, giving
// "abc" with the caret at 2.
TEST(UiInputField, EditingKeysChangeTheTextAtTheCaret) {
    const struct {
        const char* name;
        std::vector<std::variant<std::string, Key>> steps;
        std::string text;
        std::size_t caret;
    } cases[] = {
        {"typing", {std::string("abc")}, "abc", 3},
        {"backspace", {std::string("abc"), Key::Backspace}, "ab", 2},
        {"backspace at the start", {std::string("ab"), Key::Home, Key::Backspace}, "ab", 0},
        {"delete", {std::string("abc"), Key::Home, Key::Delete}, "bc", 0},
        {"delete at the end", {std::string("abc"), Key::Delete}, "abc", 3},
        {"left then type", {std::string("ac"), Key::Left, std::string("b")}, "abc", 2},
        {"right stops at the end", {std::string("ab"), Key::Right, Key::Right}, "ab", 2},
        {"home then type", {std::string("bc"), Key::Home, std::string("a")}, "abc", 1},
        {"end after home", {std::string("ab"), Key::Home, Key::End, std::string("c")}, "abc", 3},
        {"a composed character is one step", {std::string("aé"), Key::Backspace}, "a", 1},
        {"left over an emoji", {std::string("x\U0001F600"), Key::Left, std::string("y")}, "xy\U0001F600", 2},
        {"control characters are dropped", {std::string("a\tb\nc\x7f")}, "abc", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Form form;
        for (const auto& step : c.steps) {
            // A step is either text to type or a key to press; the variant tells which.
            if (const auto* text = std::get_if<std::string>(&step))
                form.type(*text);
            else
                form.press(std::get<Key>(step));
        }
        EXPECT_EQ(c.text, form.field->text());
        EXPECT_EQ(c.caret, form.field->caret());
    }
}

TEST(UiInputField, AKeystrokeIsDrawnInTheFrameThatReadsIt) {
    Form form(UIInputField::kDefaultLimit, true);
    form.type("p\u00e9");
    const auto& commands = form.e->renderer().list().commands;
    // Commands without a caret have a negative one, so this finds the focused field's text.
    const auto drawn =
        std::find_if(commands.begin(), commands.end(), [](const DrawCommand& c) { return c.caret >= 0; });
    ASSERT_NE(drawn, commands.end());
    // Two characters were typed, so two bullets are drawn, whatever the characters were.
    EXPECT_EQ(utf8::masked("xx", "\u2022"), drawn->asset) << "masked, never the text itself";
    // The drawn caret counts bytes of the drawn string, not characters: two bullets of three bytes
    // put it at 6.
    EXPECT_EQ(static_cast<int>(drawn->asset.size()), drawn->caret);
}

TEST(UiInputField, EnterSubmitsAndOnlyTheFocusedFieldTypes) {
    Form form;
    form.type("x");
    form.press(Key::Enter);
    EXPECT_EQ(1, form.submitted);
    form.e.frame(pointer(true, true, {900, 600})); // a click elsewhere takes the focus away
    form.type("y");
    form.press(Key::Enter);
    // The "y" and the second Enter went nowhere, as the click had taken the focus.
    EXPECT_EQ("x", form.field->text());
    EXPECT_EQ(1, form.submitted);
}

TEST(UiInputField, AnyInputStaysOneLineOfValidTextWithinTheLimit) {
    Form form(10, true);
    InputFrame paste;
    // Bytes that are no valid UTF-8: two that never occur, a two-byte lead without its second
    // byte, and an encoded surrogate. The literal is split because a hex escape would otherwise
    // swallow a following c, d or e as another digit.
    paste.pasted = "ab\xff\xfe"
                   "c\xc3"
                   "d\xed\xa0\x80"
                   "e\r\nf" +
                   std::string(10'000, 'g');
    form.e.frame(paste);
    // What is invalid and the line break are dropped, not replaced. That leaves a to f, six
    // characters, and the limit of 10 lets in four of the g's.
    EXPECT_EQ("abcdefgggg", form.field->text());
    EXPECT_EQ(30u, form.field->displayed().size()); // ten bullets of three bytes each
    EXPECT_EQ(form.field->displayed(), utf8::masked("0123456789", "\u2022"));
    form.type("more");
    // The limit counts code points, and a full field stays at ten.
    EXPECT_EQ(10u, utf8::codePointCount(form.field->text()));
    // Right-to-left text and emoji are text like any other.
    Form wide;
    wide.type("\u05e9\u05dc\u05d5\u05dd \U0001F600");
    EXPECT_EQ("\u05e9\u05dc\u05d5\u05dd \U0001F600", wide.field->text());
}

TEST(UiInputField, ScriptsTypeIntoAFieldByNameAndUnknownNamesAreLogged) {
    Form form;
    // Takes the focus away first, to show that typing by name finds the field and focuses it by
    // itself.
    form.e.frame(pointer(true, true, {900, 600}));
    InputFrame f;
    f.typed = {{"Field", "ann@example.com"}, {"Nowhere", "x"}};
    form.e.frame(f);
    EXPECT_EQ("ann@example.com", form.field->text());
    EXPECT_TRUE(form.field->focused());
    const auto& lines = form.e->log().lines();
    // An unknown name does not stop the other entry; it only leaves this line in the log.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Type: no active input field named 'Nowhere'"), lines.end());
}

TEST(UiScrollView, TheListMovesByWheelDragKeysAndPosition) {
    HeadlessEngine e;
    Object& frame = rectObject(e.world(), "View", {0, 0}, {400, 200});
    auto& view = frame.addComponent<UIScrollView>();
    Object& content = rectObject(e.world(), "Content", {0, 0}, {400, 1000}, &frame);
    view.content = content.getComponent<UIRect>();
    view.scrollStep = 50;
    e.world().wakePending();
    // The list moves up as it scrolls, so its y offset is negative. Turned round, it gives the
    // distance from the top, 0 to 800 here: 1000 of content less 200 of view.
    auto offset = [&] { return -view.content->offset.y; };

    // Position 1 is the top and 0 the bottom.
    EXPECT_FLOAT_EQ(1, view.verticalNormalizedPosition());
    InputFrame wheel = pointer(false, false, {100, 100});
    wheel.wheel = -2; // two notches towards the bottom
    e.frame(wheel);
    // Two notches of 50 each.
    EXPECT_FLOAT_EQ(100, offset());
    // A drag needs three frames: the press sets where it starts, the held frame moves the list,
    // and the release ends it.
    e.frame(pointer(true, false, {100, 150}));
    InputFrame drag = pointer(false, false, {100, 90}); // dragged up 60 pixels: the list follows
    drag.pointerHeld = true;
    e.frame(drag);
    e.frame(pointer(false, true, {100, 90}));
    // The 60 pixels of the drag are added to the 100 from the wheel.
    EXPECT_FLOAT_EQ(160, offset());
    view.setVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(800, offset());
    wheel.wheel = -5;
    // Five notches would be 250 further, but the list is already at its end.
    e.frame(wheel);
    EXPECT_FLOAT_EQ(800, offset()) << "never past the bottom";
    // Keys scroll the view that has the focus, so it is focused before Home and Down.
    view.focus(true);
    e.frame(keys({Key::Home}));
    EXPECT_FLOAT_EQ(0, offset());
    e.frame(keys({Key::Down}));
    EXPECT_FLOAT_EQ(50, offset());
    // 50 of 800 from the top gives 0.9375.
    EXPECT_FLOAT_EQ(1 - 50.0f / 800, view.verticalNormalizedPosition());
}

} // namespace
