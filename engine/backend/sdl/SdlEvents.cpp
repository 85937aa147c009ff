/*
 * Gathers a frame's input in two steps: read() adds what each SDL event changed, then finish()
 * asks SDL for the current state and adds what is held. Controller events are taken out first and
 * go no further. In both steps keyAt() turns scancodes into the game's keys, with the current
 * bindings ahead of the fixed table. The list of fingers lasts across frames, and finish() must
 * follow the frame's read() calls because it adds only the fingers they left unreported.
 */
#include "engine/backend/sdl/SdlEvents.h"

#include <algorithm>

namespace engine::sdl {

namespace {

struct KeyBinding {
    SDL_Scancode code;
    Key key;
};

constexpr KeyBinding kKeys[] = {
    {SDL_SCANCODE_SPACE, Key::Space},         {SDL_SCANCODE_UP, Key::Up},        {SDL_SCANCODE_DOWN, Key::Down},
    {SDL_SCANCODE_LEFT, Key::Left},           {SDL_SCANCODE_RIGHT, Key::Right},  {SDL_SCANCODE_ESCAPE, Key::Escape},
    {SDL_SCANCODE_AC_BACK, Key::Escape},      {SDL_SCANCODE_RETURN, Key::Enter}, {SDL_SCANCODE_KP_ENTER, Key::Enter},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace}, {SDL_SCANCODE_TAB, Key::Tab},      {SDL_SCANCODE_DELETE, Key::Delete},
    {SDL_SCANCODE_HOME, Key::Home},           {SDL_SCANCODE_END, Key::End},      {SDL_SCANCODE_PAGEUP, Key::PageUp},
    {SDL_SCANCODE_PAGEDOWN, Key::PageDown},   {SDL_SCANCODE_LSHIFT, Key::Shift}, {SDL_SCANCODE_RSHIFT, Key::Shift},
};

// Ctrl+V, or Shift+Insert.
bool isPaste(const SDL_KeyboardEvent& key) {
    const SDL_Keymod mod = static_cast<SDL_Keymod>(key.keysym.mod);
    // Tested by keysym, not scancode, so Ctrl+V follows the letter V on the user's layout, whereas
    // the key table goes by position.
    return (key.keysym.sym == SDLK_v && (mod & KMOD_CTRL)) || (key.keysym.sym == SDLK_INSERT && (mod & KMOD_SHIFT));
}

const KeyBinding* binding(SDL_Scancode code) {
    const auto* found =
        std::find_if(std::begin(kKeys), std::end(kKeys), [&](const KeyBinding& b) { return b.code == code; });
    return found == std::end(kKeys) ? nullptr : found;
}

void addOnce(std::vector<Key>& keys, Key key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

void paste(InputFrame& frame) {
    if (!SDL_HasClipboardText()) return;
    char* text = SDL_GetClipboardText();
    // Appended, so two pastes in one frame join up; the string is copied, and SDL's own buffer is
    // then freed.
    if (text) frame.pasted += text;
    SDL_free(text);
}

} // namespace

void EventReader::read(const SDL_Event& event, const Scale& scale, InputFrame& frame, std::optional<bool>& focus) {
    if (controllers.read(event, frame)) return;
    switch (event.type) {
    case SDL_QUIT: frame.quitRequested = true; break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focus = true;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focus = false;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) frame.pointerPressed = true;
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) frame.pointerReleased = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.type == SDL_KEYDOWN && isPaste(event.key)) paste(frame);
        // Keeps the first fresh press of the frame, whether or not it is bound to a key; 0 stands
        // for none yet.
        if (event.type == SDL_KEYDOWN && !event.key.repeat && frame.scancodePressed == 0)
            frame.scancodePressed = event.key.keysym.scancode;
        if (const std::optional<Key> key = keyAt(event.key.keysym.scancode)) {
            if (event.key.repeat)
                frame.keysRepeated.push_back(*key);
            else
                (event.type == SDL_KEYDOWN ? frame.keysPressed : frame.keysReleased).push_back(*key);
        }
        break;
    case SDL_MOUSEWHEEL:
        // A flipped wheel reports the opposite sign, so it is turned back: a flipped y of -1 adds
        // 1.
        frame.wheel +=
            static_cast<float>(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
        break;
    case SDL_TEXTINPUT: frame.textEntered += event.text.text; break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: touch(event.tfinger, scale, frame); break;
    default: break;
    }
}

std::optional<Key> EventReader::keyAt(SDL_Scancode code) const {
    const KeyBindings defaults;
    const struct {
        int now, usual;
        Key key;
    } bound[] = {{bindings.tap, defaults.tap, Key::Space},
                 {bindings.swipeLeft, defaults.swipeLeft, Key::Left},
                 {bindings.swipeRight, defaults.swipeRight, Key::Right}};
    // Current bindings are searched in full before the usual codes. If the tap moves to another
    // code, that code gives Space and the usual one gives nothing, unless a swipe now sits there,
    // which this first loop finds.
    for (const auto& b : bound)
        if (code == b.now) return b.key;
    for (const auto& b : bound)
        if (code == b.usual) return std::nullopt; // its key was bound elsewhere
    if (const KeyBinding* b = binding(code)) return b->key;
    return std::nullopt;
}

void EventReader::touch(const SDL_TouchFingerEvent& e, const Scale& scale, InputFrame& frame) {
    // SDL gives finger positions as fractions of the window: 0.5 across an output 1280 wide is
    // 640.
    const Vec2 position{e.x * scale.outputW, e.y * scale.outputH};
    auto finger =
        std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.sdlId == e.fingerId; });
    if (e.type == SDL_FINGERDOWN && finger == fingers_.end()) {
        fingers_.push_back({e.fingerId, freeFingerId(), position});
        frame.touches.push_back({fingers_.back().id, position, TouchPoint::Phase::Began});
        return;
    }
    if (finger == fingers_.end()) return; // news of a finger that went down before the window saw it
    // Copied out because erasing the finger below invalidates the iterator.
    const int id = finger->id;
    finger->position = position;
    if (e.type == SDL_FINGERUP) fingers_.erase(finger);
    const auto phase = e.type == SDL_FINGERUP ? TouchPoint::Phase::Ended : TouchPoint::Phase::Moved;
    // Several events of one finger in a frame fold into one point, but a Began is kept so no tap is lost.
    auto seen =
        std::find_if(frame.touches.rbegin(), frame.touches.rend(), [&](const TouchPoint& t) { return t.id == id; });
    // Moved then Ended becomes one Ended; Began then Moved stays Began at the new position; Began
    // then Ended stays two points.
    if (seen != frame.touches.rend() && seen->phase == TouchPoint::Phase::Moved) {
        *seen = {id, position, phase};
    } else if (seen != frame.touches.rend() && phase == TouchPoint::Phase::Moved) {
        seen->position = position;
    } else {
        frame.touches.push_back({id, position, phase});
    }
}

int EventReader::freeFingerId() const {
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; })) ++id;
    return id;
}

void EventReader::finish(const Scale& scale, InputFrame& frame) {
    int x = 0, y = 0;
    const Uint32 buttons = SDL_GetMouseState(&x, &y);
    frame.pointerHeld = (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
    // The mouse comes in window coordinates: x = 100 at a scale of 2 is pixel 200, the same units
    // as the touches.
    frame.pointerPosition = {static_cast<float>(x) * scale.x, static_cast<float>(y) * scale.y};
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    const auto held = [&](int code) {
        // A binding is a plain int, so its range is checked before it indexes SDL's array.
        if (code <= 0 || code >= count || !keys[code]) return;
        if (const std::optional<Key> key = keyAt(static_cast<SDL_Scancode>(code))) addOnce(frame.keysHeld, *key);
    };
    for (const KeyBinding& b : kKeys) held(b.code);
    // A bound code may be missing from the table, so it is asked for separately; addOnce() absorbs
    // the overlap.
    for (const int code : {bindings.tap, bindings.swipeLeft, bindings.swipeRight}) held(code);
    controllers.finish(frame);
    for (const Finger& f : fingers_) {
        const bool reported =
            std::any_of(frame.touches.begin(), frame.touches.end(), [&](const TouchPoint& t) { return t.id == f.id; });
        if (!reported) frame.touches.push_back({f.id, f.position, TouchPoint::Phase::Stationary});
    }
}

} // namespace engine::sdl
