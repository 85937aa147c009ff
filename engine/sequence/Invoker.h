#pragma once
// Delayed calls by name ("Spawn" in 1.5 s), on scaled game time. Owned by the Engine.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class Time;

class Invoker {
public:
    explicit Invoker(Time& time) : time_(time) {}

    void add(Component& owner, std::string name, float delay, float repeat, std::function<void()> call);
    void cancel(Component& owner, std::string_view name);
    void cancelOwner(Component& owner);
    bool pending(const Component& owner, std::string_view name) const;
    // Runs the calls that are due, earliest first; calls added meanwhile wait for a later frame.
    void runDue();

private:
    struct Entry {
        Component* owner;
        std::string name;
        double due;
        float repeat;
        std::function<void()> call;
        std::uint64_t order;
        bool cancelled;
    };
    Time& time_;
    std::vector<Entry> entries_;
    std::uint64_t nextOrder_ = 0;
};

} // namespace engine
