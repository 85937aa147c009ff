#pragma once
// Which physical keys give the tap and the two swipes while the game is played, by position on the
// keyboard: scancodes (USB HID usage ids, as keyboards report them), so a binding stays on the same key
// whatever the layout. A key bound away from its default place no longer gives it there; the rest of the
// keyboard keeps its fixed meaning.
#include <string>

namespace engine {

struct KeyBindings {
    static constexpr int kSpace = 44;
    static constexpr int kLeft = 80;
    static constexpr int kRight = 79;
    static constexpr int kEscape = 41;

    int tap = kSpace;
    int swipeLeft = kLeft;
    int swipeRight = kRight;
};

// A key's name for the player when no keyboard layout is known (headless runs): "Space", "Left", "W", "7"...
std::string fallbackKeyName(int scancode);

} // namespace engine
