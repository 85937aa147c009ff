#pragma once
// Scripted input for headless runs: a text of timed lines
//   at <seconds> tap | swipe left|right | key <name> | click <object name> | type <object name> <text>
//   at <seconds> hold <seconds held> | focus lost|gained
//   every <seconds> tap [from <t1>] [until <t2>]
// with "#" comment lines. An event fires in the frame whose time span contains it; a tap presses the
// pointer in that frame and releases it in the next, and so does a key. A hold presses the pointer and
// keeps it down until the first frame that ends after the time held.
#include "engine/core/Result.h"
#include "engine/input/Input.h"

#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Screen;

class InputScript {
public:
    // Errors name the line: "line 3: unknown action 'jump'".
    static Result<InputScript> parse(std::string_view text);
    static Result<InputScript> load(const std::filesystem::path& file);

    // The input of the frame that starts at unscaled time `start` and lasts `length` seconds.
    InputFrame next(double start, double length, const Screen& screen);

private:
    struct Event {
        enum class Kind { Tap, SwipeLeft, SwipeRight, Key, Click, Type, Hold, Focus };
        double at = 0;
        double seconds = 0; // how long a hold lasts
        bool focus = false; // what a focus event gives
        Kind kind = Kind::Tap;
        engine::Key key = engine::Key::Space;
        std::string target;
        std::string text;
    };
    struct Repeat {
        double interval = 0;
        double from = 0;
        double until = std::numeric_limits<double>::infinity();
        long long fired = 0;
    };
    void fire(const Event& event, InputFrame& frame, const Screen& screen);

    std::vector<Event> events_; // sorted by time, stable for equal times
    std::vector<Repeat> repeats_;
    std::size_t nextEvent_ = 0;
    // Releases owed from the previous frame.
    bool releasePointer_ = false;
    double holdUntil_ = -1; // a hold keeps the pointer down until this time
    Vec2 releaseAt_;
    std::vector<Key> releaseKeys_;
};

} // namespace engine
