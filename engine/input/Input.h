#pragma once
// Input arrives once per frame as data (an InputFrame) from the window backend or the headless script.
// Input answers the questions game code asks about this frame.
#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class Key {
    Space,
    Up,
    Down,
    Left,
    Right,
    Escape,
    Enter,
    Backspace,
    Tab,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    Shift
};

// The names a script or a log uses for keys ("space", "up", "escape", ...).
const char* keyName(Key key);
bool keyFromName(std::string_view name, Key& key);

struct TouchPoint {
    enum class Phase { Began, Moved, Stationary, Ended };
    int id = 0;
    Vec2 position; // screen pixels, origin top-left
    Phase phase = Phase::Began;
};

struct InputFrame {
    bool pointerPressed = false;  // primary button went down this frame
    bool pointerReleased = false; // primary button went up this frame
    bool pointerHeld = false;
    Vec2 pointerPosition; // screen pixels, origin top-left
    std::vector<TouchPoint> touches;
    std::vector<Key> keysPressed;
    std::vector<Key> keysReleased;
    std::vector<Key> keysHeld;
    std::vector<Key> keysRepeated;                          // held keys the keyboard repeated this frame
    std::vector<std::string> clickedButtons;                // UI buttons pressed by name (scripts)
    std::vector<std::pair<std::string, std::string>> typed; // (input field name, text) from scripts
    std::string textEntered;                                // text typed at the keyboard this frame
    std::string pasted;                                     // clipboard text pasted this frame, unchecked
    float wheel = 0;                                        // wheel notches this frame, up positive
    bool quitRequested = false;                             // the window was closed
    // The first key pressed this frame by its position (scancode; 0: none), for the menu's key rebinding.
    // No part of a run record: only the menus read it.
    int scancodePressed = 0;
    // A controller's B: presses the back button (UIButton::cancel) of the panel shown. Only the menus
    // have back buttons, so a run record, which leaves it out, replays the same.
    bool backPressed = false;
    // The game gained (true) or lost (false) the foreground this frame: runners hand it to the engine
    // before the frame runs, and it is no part of a run record.
    std::optional<bool> focus;
};

class Input {
public:
    void begin(const InputFrame& frame);
    const InputFrame& frame() const { return frame_; }

    bool keyDown(Key key) const;
    bool keyUp(Key key) const;
    bool key(Key key) const;
    // Pressed this frame, or repeated by the keyboard while held (for editing and scrolling keys).
    bool keyDownOrRepeat(Key key) const;
    // Logical buttons: "Jump" is Space or Up.
    bool buttonUp(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool buttonHeld(std::string_view name) const;

    bool pointerDown() const { return frame_.pointerPressed; }
    bool pointerUp() const { return frame_.pointerReleased; }
    Vec2 pointerPosition() const { return frame_.pointerPosition; }
    int touchCount() const { return static_cast<int>(frame_.touches.size()); }
    const TouchPoint& touch(int index) const { return frame_.touches.at(static_cast<std::size_t>(index)); }

    // True when the pointer is over a UI element that takes pointer input (set by the UI pass).
    bool pointerOverUI() const { return pointerOverUI_; }
    void setPointerOverUI(bool over) { pointerOverUI_ = over; }

private:
    InputFrame frame_;
    bool pointerOverUI_ = false;
};

} // namespace engine
