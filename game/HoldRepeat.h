#pragma once
// Taps from a held input: while it stays held, one tap each time it has lasted another whole cadence
// (the press itself is the player's own tap). Fed the frame's held state and length, so a replay of the
// same frames gives the same taps.
namespace quorzy {

class HoldRepeat {
public:
    explicit HoldRepeat(double cadence) : cadence_(cadence), next_(cadence) {}

    // True in the frame where the hold has lasted another cadence.
    bool advance(bool held, double frameSeconds) {
        if (!held) {
            heldFor_ = -1;
            next_ = cadence_;
            return false;
        }
        // The frame of the press starts the count; the frames after it add their lengths.
        heldFor_ = heldFor_ < 0 ? 0 : heldFor_ + frameSeconds;
        if (heldFor_ + kSlack < next_) return false;
        next_ += cadence_;
        return true;
    }

private:
    // Frame lengths summed in floating point may fall a hair short of a whole cadence.
    static constexpr double kSlack = 1e-9;
    double cadence_;
    double next_;
    double heldFor_ = -1;
};

} // namespace quorzy
