/*
 * Decides what a failed assertion does: nothing when built without QUORZY_ASSERTS, otherwise a
 * call to the installed handler, or a message and an abort when the handler is empty.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace engine {

namespace {
AssertHandler& handler() {
    static AssertHandler current;
    return current;
}
} // namespace

bool assertsOn() {
#ifdef QUORZY_ASSERTS
    return true;
#else
    return false;
#endif
}

void assertFailed(std::string_view what) {
    if (!assertsOn()) return;
    if (handler()) {
        // If the handler returns, so does the assertion, and the caller carries on.
        handler()(what);
        return;
    }
    std::fprintf(stderr, "assertion failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

AssertHandler setAssertHandler(AssertHandler next) { return std::exchange(handler(), std::move(next)); }

} // namespace engine
