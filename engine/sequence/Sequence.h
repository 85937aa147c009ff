#pragma once
// Timed sequences as C++20 coroutines. A component starts one with startSequence(); inside it may
//   co_await wait(seconds);     // scaled game time
//   co_await waitRealtime(s);   // unscaled time
//   co_await nextFrame();
//   co_await endOfFrame();
//   co_await until([&] { return done; });
//   co_await handle;            // another sequence's SequenceHandle, until it has finished
// A wait never ends in the frame it began, except endOfFrame().
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

class SequenceRunner;

struct WaitCondition {
    enum class Kind { GameTime, RealTime, NextFrame, EndOfFrame, Predicate };
    Kind kind = Kind::NextFrame;
    double seconds = 0; // for the time kinds, relative until armed
    double until = 0;   // absolute, set when armed
    std::uint64_t armedFrame = 0;
    std::function<bool()> predicate;
};

class Sequence {
public:
    struct promise_type {
        WaitCondition wait;
        SequenceRunner* runner = nullptr;
        Sequence get_return_object() { return Sequence{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Sequence& operator=(Sequence&&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Sequence(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// The awaitable every wait helper returns; the runner arms it against its clocks.
struct WaitAwaiter {
    WaitCondition condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle handle);
    void await_resume() const noexcept {}
};

inline WaitAwaiter wait(double seconds) { return {{WaitCondition::Kind::GameTime, seconds, 0, 0, {}}}; }
inline WaitAwaiter waitRealtime(double seconds) { return {{WaitCondition::Kind::RealTime, seconds, 0, 0, {}}}; }
inline WaitAwaiter nextFrame() { return {{WaitCondition::Kind::NextFrame, 0, 0, 0, {}}}; }
inline WaitAwaiter endOfFrame() { return {{WaitCondition::Kind::EndOfFrame, 0, 0, 0, {}}}; }
inline WaitAwaiter until(std::function<bool()> predicate) {
    return {{WaitCondition::Kind::Predicate, 0, 0, 0, std::move(predicate)}};
}

// Refers to a started sequence; stays valid (and reports done) after the sequence has ended.
class SequenceHandle {
public:
    SequenceHandle() = default;
    SequenceHandle(SequenceRunner* runner, std::uint64_t id) : runner_(runner), id_(id) {}
    bool done() const;
    void stop();
    WaitAwaiter operator co_await() const;

private:
    SequenceRunner* runner_ = nullptr;
    std::uint64_t id_ = 0;
};

} // namespace engine
