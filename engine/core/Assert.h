#pragma once
// Our own assert, independent of NDEBUG: on in builds configured with QUORZY_ASSERTS (./test and .ci),
// off in a release ./play build. Only Assert.cpp sees the setting, so switching it rebuilds one file.
#include <functional>
#include <string_view>

namespace engine {

bool assertsOn();

// A broken assumption. With asserts on the handler runs (by default it prints `what` and aborts);
// with asserts off nothing happens.
void assertFailed(std::string_view what);

using AssertHandler = std::function<void(std::string_view what)>;
// Replaces the handler (a test may record instead of dying); returns the one it replaced.
AssertHandler setAssertHandler(AssertHandler handler);

} // namespace engine

#define QUORZY_ASSERT(condition, what) ((condition) ? void(0) : ::engine::assertFailed(what))
