#pragma once
// The press that resumes a paused game is no input to the game. The game taps on the release of Space
// and of a touch, and a hold keeps tapping when holding to rise, so the rest of that press (its hold and
// its release) is held back from the frames that follow until it ends. Frames are filtered before the
// run recorder sees them, so a record replays as the game was played.
#include "engine/input/Input.h"

#include <vector>

namespace quorzy::app {

class ResumeGesture {
public:
    // `frame` resumed the game: whatever it pressed and did not release is held back from now on.
    void resumedBy(const engine::InputFrame& frame);
    // `input` without the rest of the resuming press (valid until the next call).
    const engine::InputFrame& filter(const engine::InputFrame& input);

private:
    std::vector<engine::Key> keys_;
    std::vector<int> touches_;
    bool pointer_ = false;
    engine::InputFrame filtered_;
};

} // namespace quorzy::app
