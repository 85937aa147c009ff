/*
 * Keeps delayed calls in one list and runs the due ones by due time, then by order of adding.
 * Cancelling only flags an entry. The run skips flagged entries and erases them at its end, so a
 * call may add or cancel others while the list is being worked through.
 */
#include "engine/sequence/Invoker.h"

#include "engine/time/Time.h"

#include <algorithm>

namespace engine {

void Invoker::add(Component& owner, std::string name, float delay, float repeat, std::function<void()> call) {
    entries_.push_back({&owner, std::move(name), time_.time + delay, repeat, std::move(call), nextOrder_++, false});
}

void Invoker::cancel(Component& owner, std::string_view name) {
    for (Entry& e : entries_)
        if (e.owner == &owner && e.name == name) e.cancelled = true;
}

void Invoker::cancelOwner(Component& owner) {
    for (Entry& e : entries_)
        if (e.owner == &owner) e.cancelled = true;
}

bool Invoker::pending(const Component& owner, std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.owner == &owner && e.name == name && !e.cancelled; });
}

void Invoker::runDue() {
    const double now = time_.time + 1e-9;
    std::vector<std::pair<double, std::uint64_t>> due;
    for (const Entry& e : entries_)
        if (!e.cancelled && e.due <= now) due.emplace_back(e.due, e.order);
    std::sort(due.begin(), due.end());
    for (const auto& [when, order] : due) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [order = order](const Entry& e) { return e.order == order; });
        if (it == entries_.end() || it->cancelled) continue;
        // A copy, because the call may add entries, and growing the vector would move the stored
        // function while it runs.
        std::function<void()> call = it->call;
        // The next time counts from the due time, not from now: due at 1.0 with repeat 0.5 and run
        // at 1.02, it is next due at 1.5, so lateness does not add up.
        if (it->repeat > 0)
            it->due += it->repeat;
        else
            it->cancelled = true;
        call();
    }
    std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
}

} // namespace engine
