#pragma once
// An event without arguments: handlers subscribe, get a handle back, and unsubscribe with it.
#include <functional>
#include <map>

namespace quorzy {

class Event {
public:
    int subscribe(std::function<void()> handler) {
        handlers_[next_] = std::move(handler);
        return next_++;
    }
    void unsubscribe(int handle) { handlers_.erase(handle); }
    // A handler may subscribe or unsubscribe others; those removed meanwhile are not called.
    void raise() const {
        const auto handlers = handlers_;
        for (const auto& [handle, handler] : handlers)
            if (handlers_.contains(handle)) handler();
    }

private:
    std::map<int, std::function<void()>> handlers_;
    int next_ = 0;
};

} // namespace quorzy
