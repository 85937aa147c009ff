#pragma once
// Runs the timed sequences of all components. Owned by the Engine.
#include "engine/sequence/Sequence.h"

#include <cstdint>
#include <vector>

namespace engine {

class Component;
class Time;

class SequenceRunner {
public:
    explicit SequenceRunner(Time& time) : time_(time) {}
    ~SequenceRunner();
    SequenceRunner(const SequenceRunner&) = delete;
    SequenceRunner& operator=(const SequenceRunner&) = delete;

    // Runs the sequence at once up to its first wait, then keeps it until it ends.
    SequenceHandle start(Component& owner, Sequence sequence);
    // Resumes the sequences whose wait is over (all kinds but end of frame).
    void resumeDue();
    // Resumes the sequences waiting for the end of the frame.
    void resumeEndOfFrame();

    void cancelOwner(Component& owner);
    void stop(std::uint64_t id);
    bool running(std::uint64_t id) const;
    std::size_t count() const { return entries_.size(); }

    void arm(WaitCondition& condition) const;

private:
    struct Entry {
        std::uint64_t id;
        Component* owner;
        Sequence::Handle handle;
        bool finished;
    };
    bool ready(const WaitCondition& condition, bool endOfFramePhase) const;
    void resumeWhere(bool endOfFramePhase);
    void step(std::size_t index);
    void sweep();

    Time& time_;
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    int resuming_ = 0;
};

} // namespace engine
