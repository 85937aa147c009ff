/*
 * Keeps a list of the keys, touches and pointer press that resumed the game, and strips them from
 * later frames until each is let go. resumedBy() adds to the list and filter() both applies and
 * shrinks it. Once the list is empty, frames pass through uncopied.
 */
#include "app/ResumeGesture.h"

#include <algorithm>

namespace quorzy::app {

namespace {

template <typename T> bool contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool hasTouch(const engine::InputFrame& frame, int id, engine::TouchPoint::Phase phase) {
    return std::any_of(frame.touches.begin(), frame.touches.end(),
                       [&](const engine::TouchPoint& t) { return t.id == id && t.phase == phase; });
}

} // namespace

void ResumeGesture::resumedBy(const engine::InputFrame& frame) {
    // A key pressed and released within the same frame has nothing left to hold back, so it is not
    // listed. Touches and the pointer follow the same rule.
    for (engine::Key key : frame.keysPressed)
        if (!contains(frame.keysReleased, key) && !contains(keys_, key)) keys_.push_back(key);
    for (const engine::TouchPoint& touch : frame.touches)
        if (touch.phase == engine::TouchPoint::Phase::Began &&
            !hasTouch(frame, touch.id, engine::TouchPoint::Phase::Ended) && !contains(touches_, touch.id))
            touches_.push_back(touch.id);
    pointer_ = pointer_ || (frame.pointerPressed && !frame.pointerReleased);
}

const engine::InputFrame& ResumeGesture::filter(const engine::InputFrame& input) {
    if (keys_.empty() && touches_.empty() && !pointer_) return input;
    filtered_ = input;
    engine::InputFrame& frame = filtered_;
    // The predicate edits the frame as well as deciding what to forget. The release is looked up
    // before it is erased, or the key would stay listed for good. With Space listed, frames that
    // hold it lose it from keysHeld, the frame that releases it loses the release too, and the
    // next press and release reach the game. keysPressed is left as it is.
    std::erase_if(keys_, [&](engine::Key key) {
        const bool released = contains(frame.keysReleased, key);
        std::erase(frame.keysHeld, key);
        std::erase(frame.keysRepeated, key);
        std::erase(frame.keysReleased, key);
        return released;
    });
    // Every frame lists each finger that is down, so one missing from a frame has gone too.
    std::erase_if(touches_, [&](int id) {
        const bool ended = hasTouch(frame, id, engine::TouchPoint::Phase::Ended);
        const auto gone = std::erase_if(frame.touches, [id](const engine::TouchPoint& t) { return t.id == id; });
        return ended || gone == 0;
    });
    if (pointer_) {
        frame.pointerHeld = false;
        if (frame.pointerReleased) {
            frame.pointerReleased = false;
            pointer_ = false;
        }
    }
    return frame;
}

} // namespace quorzy::app
