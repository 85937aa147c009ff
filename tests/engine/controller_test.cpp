// A virtual game controller under the window's real event loop: it is opened when it is plugged in and
// let go when it is unplugged, its buttons and sticks arrive as the keys the game reads, and it gives
// nothing while controllers are switched off.
#include "tests/engine/SdlWindowFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::InputFrame;
using engine::Key;
using engine::testing_window::Window;

// A game controller without hardware. Its setters only change the state SDL holds for the pad; the
// window learns of it at its next poll, when SDL turns the change into events.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // The setters pass SDL's controller enum values on as raw axis and button indexes, so the
        // pad declares as many of each as the enums have.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Quorzy test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        joystick_ = index < 0 ? nullptr : SDL_JoystickOpen(index);
        // The index from attaching is a position in the device list and can shift as devices come
        // and go; the instance id stays with this pad, so unplug() searches by it. If attaching or
        // opening fails, the handle stays null and plugged() is false.
        id_ = joystick_ ? SDL_JoystickInstanceID(joystick_) : -1;
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool plugged() const { return joystick_ != nullptr; }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void axis(SDL_GameControllerAxis a, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }
    // Closes the pad's own handle, then detaches the device whose instance id matches. Clearing
    // the handle makes a second call return at once, which happens when the destructor follows an
    // explicit unplug.
    void unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
        joystick_ = nullptr;
    }

private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
};

bool has(const std::vector<Key>& keys, Key key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

TEST(Controllers, APadDrivesTheGameAndComesAndGoes) {
    // The test makes no SDL_Init call of its own, so the window comes before the pad; being
    // declared first, it also outlives it.
    Window w;
    ASSERT_TRUE(w.window);
    std::optional<bool> focus;
    w.window->poll(focus);
    auto pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->plugged()) << SDL_GetError();
    w.window->poll(focus);
    EXPECT_EQ(1u, w.window->controllers()) << "opened when plugged in";

    // The steps build on each other: what one leaves pressed stays so for the next. The right
    // stick, for one, is never brought back, and the check that switching off releases Right
    // relies on that.
    const struct {
        const char* name;
        std::function<void(VirtualPad&)> act;
        std::function<void(const InputFrame&)> expect;
    } steps[] = {
        {"A down taps and stays held", [](VirtualPad& p) { p.button(SDL_CONTROLLER_BUTTON_A, true); },
         [](const InputFrame& f) {
             EXPECT_TRUE(has(f.keysPressed, Key::Space));
             EXPECT_TRUE(has(f.keysHeld, Key::Space));
         }},
        {"A still held", [](VirtualPad&) {}, [](const InputFrame& f) { EXPECT_TRUE(has(f.keysHeld, Key::Space)); }},
        {"A up", [](VirtualPad& p) { p.button(SDL_CONTROLLER_BUTTON_A, false); },
         [](const InputFrame& f) {
             EXPECT_TRUE(has(f.keysReleased, Key::Space));
             EXPECT_FALSE(has(f.keysHeld, Key::Space));
         }},
        {"B goes back", [](VirtualPad& p) { p.button(SDL_CONTROLLER_BUTTON_B, true); },
         [](const InputFrame& f) { EXPECT_TRUE(f.backPressed); }},
        {"the left stick half way left swipes", [](VirtualPad& p) { p.axis(SDL_CONTROLLER_AXIS_LEFTX, -30000); },
         [](const InputFrame& f) { EXPECT_TRUE(has(f.keysPressed, Key::Left)); }},
        {"a stick not yet back in the middle stays put",
         [](VirtualPad& p) { p.axis(SDL_CONTROLLER_AXIS_LEFTX, -12000); },
         [](const InputFrame& f) {
             // At -12000 the stick is still about 37 percent of the way out of 32768. Left was
             // pressed at -30000 and must stay held here, then go at 0, so a stick resting near
             // the edge of its range does not flicker.
             EXPECT_TRUE(f.keysReleased.empty());
             EXPECT_TRUE(has(f.keysHeld, Key::Left));
         }},
        {"back in the middle", [](VirtualPad& p) { p.axis(SDL_CONTROLLER_AXIS_LEFTX, 0); },
         [](const InputFrame& f) { EXPECT_TRUE(has(f.keysReleased, Key::Left)); }},
        {"the right stick right swipes back", [](VirtualPad& p) { p.axis(SDL_CONTROLLER_AXIS_RIGHTX, 30000); },
         [](const InputFrame& f) { EXPECT_TRUE(has(f.keysPressed, Key::Right)); }},
        {"d-pad down moves the focus on", [](VirtualPad& p) { p.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true); },
         [](const InputFrame& f) {
             EXPECT_TRUE(has(f.keysPressed, Key::Tab));
             EXPECT_FALSE(has(f.keysHeld, Key::Shift));
         }},
        {"the stick up moves it back", [](VirtualPad& p) { p.axis(SDL_CONTROLLER_AXIS_LEFTY, -30000); },
         [](const InputFrame& f) {
             // D-pad down is still pressed from the step before, yet the stick must give a new Tab
             // press. Shift held alongside is what turns the move backwards.
             EXPECT_TRUE(has(f.keysPressed, Key::Tab));
             EXPECT_TRUE(has(f.keysHeld, Key::Shift));
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(*pad);
        // One poll for each step, since a press is listed in keysPressed just for the frame it
        // arrives in.
        step.expect(w.window->poll(focus));
    }

    // No poll comes between this press and the switching off, so the press is still waiting when
    // controllers are disabled and must be dropped.
    pad->button(SDL_CONTROLLER_BUTTON_A, true);
    w.window->setControllersEnabled(false);
    InputFrame off = w.window->poll(focus);
    EXPECT_FALSE(has(off.keysPressed, Key::Space)) << "switched off, it gives nothing";
    EXPECT_TRUE(has(off.keysReleased, Key::Right)) << "and what it held is let go";
    EXPECT_FALSE(has(off.keysHeld, Key::Right));
    w.window->setControllersEnabled(true);
    pad->button(SDL_CONTROLLER_BUTTON_A, false);
    w.window->poll(focus);

    // Polled once before the unplugging so that Left is really held; otherwise there would be
    // nothing to release.
    pad->button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    w.window->poll(focus);
    pad->unplug();
    const InputFrame gone = w.window->poll(focus);
    EXPECT_EQ(0u, w.window->controllers()) << "closed when unplugged";
    EXPECT_TRUE(has(gone.keysReleased, Key::Left)) << "its held d-pad is let go";

    // The new pad is built before the old one is destroyed. The old one is already unplugged, so
    // its destructor detaches nothing and the count is 1.
    pad = std::make_unique<VirtualPad>();
    w.window->poll(focus);
    EXPECT_EQ(1u, w.window->controllers()) << "a controller plugged in again is opened again";
}

TEST(KeyBindings, ABoundKeyGivesItsKeyByPositionAndItsOldPlaceNothing) {
    Window w;
    ASSERT_TRUE(w.window);
    std::optional<bool> focus;
    w.window->poll(focus);
    // Pushes a key-down carrying a scancode and no key symbol, so a key can be recognised by its
    // position alone. No key-up follows, which is why the checks look at keysPressed of the single
    // frame returned.
    const auto down = [&](SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
        return w.window->poll(focus);
    };
    EXPECT_TRUE(has(down(SDL_SCANCODE_SPACE).keysPressed, Key::Space)) << "unbound, Space taps";
    w.window->setKeyBindings({.tap = SDL_SCANCODE_W, .swipeLeft = SDL_SCANCODE_A, .swipeRight = SDL_SCANCODE_D});
    const InputFrame w1 = down(SDL_SCANCODE_W);
    EXPECT_TRUE(has(w1.keysPressed, Key::Space));
    // The physical key is reported next to the game key it stands for: W gives Space in
    // keysPressed and still W here.
    EXPECT_EQ(SDL_SCANCODE_W, w1.scancodePressed);
    EXPECT_TRUE(down(SDL_SCANCODE_SPACE).keysPressed.empty()) << "Space was bound away";
    EXPECT_TRUE(has(down(SDL_SCANCODE_A).keysPressed, Key::Left));
    // Binding a swipe to A takes it away from the left arrow, as binding the tap to W took it from
    // Space.
    EXPECT_TRUE(down(SDL_SCANCODE_LEFT).keysPressed.empty());
    EXPECT_TRUE(has(down(SDL_SCANCODE_UP).keysPressed, Key::Up)) << "the rest of the keyboard is as it was";
    EXPECT_EQ("W", engine::SdlWindow::keyName(SDL_SCANCODE_W)) << "named by the layout";
}

} // namespace
