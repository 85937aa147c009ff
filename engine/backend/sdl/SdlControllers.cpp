/*
 * Keeps the list of open controllers and turns their events into key presses and releases. read()
 * finds the controller an event came from and passes buttons and axes on; the new direction is
 * worked out from the event and the direction before it, and turn() reports the difference. That
 * state outlives the frame, so finish(), called after the frame's events, can tell from it which
 * keys are still down.
 */
#include "engine/backend/sdl/SdlControllers.h"

#include <algorithm>

namespace engine::sdl {

namespace {

// A stick counts as pushed past half way and as back once it is within a quarter of the middle.
constexpr Sint16 kPush = 16384;
constexpr Sint16 kLetGo = 8192;

void addOnce(std::vector<Key>& keys, Key key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

// The way a stick points now, given where it pointed before.
template <class Way> Way stickWay(Sint16 value, Way before) {
    if (value <= -kPush) return Way::Negative;
    if (value >= kPush) return Way::Positive;
    if (value > -kLetGo && value < kLetGo) return Way::None;
    // Between the two limits the earlier way stands, so a stick trembling around one limit doesn't
    // send a run of presses. A value of 10000 stays Positive after a push to 20000, but stays None
    // when the stick comes from the middle.
    return before;
}

template <class Way> Way buttonWay(bool down, Way towards, Way before) {
    if (down) return towards;
    // Letting a button go clears the way only if that button's way is the current one: with left
    // held and then right pressed, left coming up leaves Positive in place.
    return before == towards ? Way::None : before;
}

// Sideways is the swipe: a way pressed presses its arrow, and leaving it lets the arrow go.
template <class Way> void sideways(Way before, Way now, InputFrame& frame) {
    if (before == now) return;
    if (before != Way::None) frame.keysReleased.push_back(before == Way::Negative ? Key::Left : Key::Right);
    if (now != Way::None) frame.keysPressed.push_back(now == Way::Negative ? Key::Left : Key::Right);
}

// Up and down move the focus, once per push: down to the next element (Tab), up to the one before.
template <class Way> void upDown(Way before, Way now, InputFrame& frame) {
    // Going back to the middle only re-arms the next push, so Tab gets a press here and no
    // release.
    if (before == now || now == Way::None) return;
    frame.keysPressed.push_back(Key::Tab);
    if (now == Way::Negative) addOnce(frame.keysHeld, Key::Shift);
}

// Moves `way` to `now`, telling the frame what the move means.
template <class Way> void turn(Way& way, Way now, InputFrame& frame, void (*tell)(Way, Way, InputFrame&)) {
    // Told before the assignment: afterwards both ways would be equal and nothing would be
    // reported.
    tell(way, now, frame);
    way = now;
}

} // namespace

ControllerReader::~ControllerReader() {
    for (const Controller& c : controllers_) SDL_GameControllerClose(c.handle);
}

ControllerReader::Controller* ControllerReader::find(SDL_JoystickID id) {
    const auto found =
        std::find_if(controllers_.begin(), controllers_.end(), [id](const auto& c) { return c.id == id; });
    return found == controllers_.end() ? nullptr : &*found;
}

bool ControllerReader::read(const SDL_Event& event, InputFrame& frame) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        SDL_GameController* handle = SDL_GameControllerOpen(event.cdevice.which);
        if (!handle) return true;
        // For an arrival `which` is a device index, while the other events carry the instance id,
        // so the id to search by is taken from the opened handle.
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
        if (find(id))
            SDL_GameControllerClose(handle); // already open: a second arrival of it changes nothing
        else
            controllers_.push_back({.id = id, .handle = handle});
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        if (Controller* c = find(event.cdevice.which)) {
            // The keys it holds are known only from its entry, so they are let go before the entry
            // is erased.
            letGo(*c, frame);
            SDL_GameControllerClose(c->handle);
            controllers_.erase(controllers_.begin() + (c - controllers_.data()));
        }
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (Controller* c = find(event.cbutton.which); c && enabled_)
            button(*c, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, frame);
        return true;
    case SDL_CONTROLLERAXISMOTION:
        if (Controller* c = find(event.caxis.which); c && enabled_)
            axis(*c, event.caxis.axis, event.caxis.value, frame);
        return true;
    default: return false;
    }
}

void ControllerReader::button(Controller& c, Uint8 button, bool down, InputFrame& frame) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        // Compared with the stored state, so a button that comes up after letGo() has cleared it
        // doesn't release Space twice.
        if (down != c.a) (down ? frame.keysPressed : frame.keysReleased).push_back(Key::Space);
        c.a = down;
        return;
    case SDL_CONTROLLER_BUTTON_B:
        if (down) frame.backPressed = true;
        return;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: {
        const Way towards = button == SDL_CONTROLLER_BUTTON_DPAD_LEFT ? Way::Negative : Way::Positive;
        turn(c.dpadX, buttonWay(down, towards, c.dpadX), frame, sideways<Way>);
        return;
    }
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: {
        const Way towards = button == SDL_CONTROLLER_BUTTON_DPAD_UP ? Way::Negative : Way::Positive;
        turn(c.dpadY, buttonWay(down, towards, c.dpadY), frame, upDown<Way>);
        return;
    }
    default: return;
    }
}

void ControllerReader::axis(Controller& c, Uint8 axis, Sint16 value, InputFrame& frame) {
    if (axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_RIGHTX) {
        // Each stick has its own way; with a shared one, small movements of a resting stick would
        // cancel the other's push.
        Way& way = c.stickX[axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1];
        turn(way, stickWay(value, way), frame, sideways<Way>);
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
        turn(c.stickY, stickWay(value, c.stickY), frame, upDown<Way>);
    }
}

void ControllerReader::finish(InputFrame& frame) const {
    for (const Controller& c : controllers_) {
        if (c.a) addOnce(frame.keysHeld, Key::Space);
        for (const Way w : {c.dpadX, c.stickX[0], c.stickX[1]})
            if (w != Way::None) addOnce(frame.keysHeld, w == Way::Negative ? Key::Left : Key::Right);
    }
}

void ControllerReader::letGo(Controller& c, InputFrame& frame) {
    if (c.a) frame.keysReleased.push_back(Key::Space);
    sideways(c.dpadX, Way::None, frame);
    for (const Way w : c.stickX) sideways(w, Way::None, frame);
    // Clears the vertical ways too, which had no key to release, and keeps the id and handle so
    // the controller stays open.
    c = Controller{.id = c.id, .handle = c.handle};
}

void ControllerReader::setEnabled(bool enabled, InputFrame& frame) {
    if (enabled_ && !enabled)
        for (Controller& c : controllers_) letGo(c, frame);
    enabled_ = enabled;
}

} // namespace engine::sdl
