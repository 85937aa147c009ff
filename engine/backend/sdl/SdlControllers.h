#pragma once
// Game controllers, through SDL's game controller API, as the keys and buttons the game already reads:
// A is Space (a tap, and it presses the focused button), B presses the back button of the panel shown
// (InputFrame::backPressed), the d-pad and either stick sideways are Left and Right (the swipe), and the
// d-pad or left stick up and down move the focus (Shift+Tab and Tab). Controllers come and go while the
// game runs; each is opened when it arrives and closed when it leaves.
#include "engine/input/Input.h"

#include <SDL.h>

#include <vector>

namespace engine::sdl {

class ControllerReader {
public:
    ControllerReader() = default;
    ~ControllerReader();
    ControllerReader(const ControllerReader&) = delete;
    ControllerReader& operator=(const ControllerReader&) = delete;

    // Takes the controller events among the window's; returns whether it was one.
    bool read(const SDL_Event& event, InputFrame& frame);
    // Adds the keys that controllers hold down.
    void finish(InputFrame& frame) const;
    // While off, controllers still come and go but give no input, and what they held is let go.
    void setEnabled(bool enabled, InputFrame& frame);
    std::size_t connected() const { return controllers_.size(); }

private:
    // A direction read from buttons or a stick; the stick's needs a firm push and lets go near the middle.
    enum class Way { None, Negative, Positive };
    struct Controller {
        SDL_JoystickID id;
        SDL_GameController* handle;
        bool a = false;
        Way dpadX = Way::None, dpadY = Way::None;
        Way stickX[2] = {Way::None, Way::None}; // left and right stick
        Way stickY = Way::None;                 // left stick
    };

    void button(Controller& c, Uint8 button, bool down, InputFrame& frame);
    void axis(Controller& c, Uint8 axis, Sint16 value, InputFrame& frame);
    Controller* find(SDL_JoystickID id);
    // What it holds is let go, as if its buttons came up and its sticks went back.
    void letGo(Controller& c, InputFrame& frame);

    std::vector<Controller> controllers_;
    bool enabled_ = true;
};

} // namespace engine::sdl
