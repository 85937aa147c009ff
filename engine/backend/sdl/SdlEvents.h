#pragma once
// Turns SDL events into an InputFrame. Touches get small ids (the lowest free, from 0) for as long as the
// finger stays down, and a finger that is down without news this frame is reported as Stationary.
#include "engine/backend/sdl/SdlControllers.h"
#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"

#include <SDL.h>

#include <optional>
#include <vector>

namespace engine::sdl {

class EventReader {
public:
    // Pixel size of the drawable against the window's size in screen coordinates (they differ on high-DPI).
    struct Scale {
        float x = 1, y = 1;
        float outputW = 0, outputH = 0;
    };

    void read(const SDL_Event& event, const Scale& scale, InputFrame& frame, std::optional<bool>& focus);
    // Adds what comes from state rather than events: held keys and button, pointer position, still fingers.
    void finish(const Scale& scale, InputFrame& frame);

    ControllerReader controllers;
    KeyBindings bindings; // where the tap and the swipes are on the keyboard now

private:
    struct Finger {
        SDL_FingerID sdlId;
        int id;
        Vec2 position;
    };

    // The game's key at that position, if any, with the bindings applied.
    std::optional<Key> keyAt(SDL_Scancode code) const;
    void touch(const SDL_TouchFingerEvent& e, const Scale& scale, InputFrame& frame);
    int freeFingerId() const;

    std::vector<Finger> fingers_; // down, in the order they touched
};

} // namespace engine::sdl
