/*
 * Keeps each started coroutine with its owner and an id, and resumes it when its wait is over. A
 * co_await moves the condition into the coroutine's promise and arms it against the clocks; each
 * later pass tests it there. Stopping or cancelling only marks an entry finished. The sweep that
 * destroys frames and erases entries waits until no sequence is being resumed.
 */
#include "engine/sequence/SequenceRunner.h"

#include "engine/time/Time.h"

#include <algorithm>

namespace engine {

void WaitAwaiter::await_suspend(Sequence::Handle handle) {
    handle.promise().wait = std::move(condition);
    handle.promise().runner->arm(handle.promise().wait);
}

bool SequenceHandle::done() const { return !runner_ || !runner_->running(id_); }

void SequenceHandle::stop() {
    if (runner_) runner_->stop(id_);
}

WaitAwaiter SequenceHandle::operator co_await() const {
    // The predicate holds its own copy, so the handle awaited may go away during the wait. Even a
    // sequence already done costs the waiter one frame.
    const SequenceHandle self = *this;
    return until([self] { return self.done(); });
}

SequenceRunner::~SequenceRunner() {
    for (Entry& e : entries_) e.handle.destroy();
}

void SequenceRunner::arm(WaitCondition& condition) const {
    condition.armedFrame = time_.frameCount;
    if (condition.kind == WaitCondition::Kind::GameTime) condition.until = time_.time + condition.seconds;
    if (condition.kind == WaitCondition::Kind::RealTime) condition.until = time_.unscaledTime + condition.seconds;
}

SequenceHandle SequenceRunner::start(Component& owner, Sequence sequence) {
    // Ownership of the frame passes to the entry here; the emptied Sequence destroys nothing when
    // it goes out of scope.
    Sequence::Handle handle = sequence.release();
    handle.promise().runner = this;
    const std::uint64_t id = nextId_++;
    entries_.push_back({id, &owner, handle, false});
    step(entries_.size() - 1);
    // When a running sequence starts another, the sweep is left to the outer pass, since erasing
    // now would shift the indexes it is using.
    if (resuming_ == 0) sweep();
    return {this, id};
}

bool SequenceRunner::ready(const WaitCondition& c, bool endOfFramePhase) const {
    using Kind = WaitCondition::Kind;
    if (c.kind == Kind::EndOfFrame) return endOfFramePhase;
    // Holds even wait(0) back until the next frame. End of frame is decided above this test, so it
    // alone can end in the frame it was armed.
    if (endOfFramePhase || c.armedFrame == time_.frameCount) return false;
    switch (c.kind) {
    case Kind::GameTime: return time_.time + 1e-9 >= c.until;
    case Kind::RealTime: return time_.unscaledTime + 1e-9 >= c.until;
    case Kind::NextFrame: return true;
    case Kind::Predicate: return c.predicate();
    case Kind::EndOfFrame: break;
    }
    return false;
}

void SequenceRunner::step(std::size_t index) {
    // Entries are only appended while sequences run, so the index stays valid; the handle is copied
    // because the vector may grow during resume().
    Sequence::Handle handle = entries_[index].handle;
    ++resuming_;
    handle.resume();
    --resuming_;
    if (handle.done()) entries_[index].finished = true;
}

void SequenceRunner::resumeWhere(bool endOfFramePhase) {
    // The count is fixed up front: sequences started during the pass have already run to their
    // first wait.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].finished) continue;
        if (ready(entries_[i].handle.promise().wait, endOfFramePhase)) step(i);
    }
    sweep();
}

void SequenceRunner::resumeDue() { resumeWhere(false); }

void SequenceRunner::resumeEndOfFrame() { resumeWhere(true); }

void SequenceRunner::cancelOwner(Component& owner) {
    for (Entry& e : entries_)
        if (e.owner == &owner) e.finished = true;
    // The caller may be one of the sequences being cancelled, and a coroutine must not be
    // destroyed while it is running.
    if (resuming_ == 0) sweep();
}

void SequenceRunner::stop(std::uint64_t id) {
    for (Entry& e : entries_)
        if (e.id == id) e.finished = true;
    if (resuming_ == 0) sweep();
}

bool SequenceRunner::running(std::uint64_t id) const {
    return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id && !e.finished; });
}

void SequenceRunner::sweep() {
    std::erase_if(entries_, [](Entry& e) {
        if (!e.finished) return false;
        e.handle.destroy();
        return true;
    });
}

} // namespace engine
