/*
 * Stores a copy of one frame's input and answers each question by searching its key lists. No key
 * state carries over between frames, so begin must run before the frame's first query.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {
// Serves lookups in both directions; a key without an entry is reported as "unknown", a name that
// keyFromName does not accept.
constexpr std::array<std::pair<Key, const char*>, 15> kKeyNames{{
    {Key::Space, "space"},
    {Key::Up, "up"},
    {Key::Down, "down"},
    {Key::Left, "left"},
    {Key::Right, "right"},
    {Key::Escape, "escape"},
    {Key::Enter, "enter"},
    {Key::Backspace, "backspace"},
    {Key::Tab, "tab"},
    {Key::Delete, "delete"},
    {Key::Home, "home"},
    {Key::End, "end"},
    {Key::PageUp, "pageup"},
    {Key::PageDown, "pagedown"},
    {Key::Shift, "shift"},
}};

bool contains(const std::vector<Key>& keys, Key key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

bool isJump(Key key) { return key == Key::Space || key == Key::Up; }
} // namespace

const char* keyName(Key key) {
    for (auto [k, name] : kKeyNames)
        if (k == key) return name;
    return "unknown";
}

// Matches the exact lower-case name and leaves `key` untouched when it returns false.
bool keyFromName(std::string_view name, Key& key) {
    for (auto [k, n] : kKeyNames)
        if (name == n) {
            key = k;
            return true;
        }
    return false;
}

void Input::begin(const InputFrame& frame) {
    frame_ = frame;
    // The UI pass has to set this again after each begin.
    pointerOverUI_ = false;
}

bool Input::keyDown(Key key) const { return contains(frame_.keysPressed, key); }
bool Input::keyUp(Key key) const { return contains(frame_.keysReleased, key); }
bool Input::key(Key key) const { return contains(frame_.keysHeld, key); }
bool Input::keyDownOrRepeat(Key key) const { return keyDown(key) || contains(frame_.keysRepeated, key); }

// Releasing Space counts even while Up is still held; a name other than "Jump" gives false.
bool Input::buttonUp(std::string_view name) const {
    return name == "Jump" && std::any_of(frame_.keysReleased.begin(), frame_.keysReleased.end(), isJump);
}

bool Input::buttonDown(std::string_view name) const {
    return name == "Jump" && std::any_of(frame_.keysPressed.begin(), frame_.keysPressed.end(), isJump);
}

bool Input::buttonHeld(std::string_view name) const {
    return name == "Jump" && std::any_of(frame_.keysHeld.begin(), frame_.keysHeld.end(), isJump);
}

} // namespace engine
