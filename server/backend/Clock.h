#pragma once
// Wall-clock time in milliseconds since the epoch, injected so tests can move time forward.

#include <cstdint>
#include <functional>

namespace quorzy::backend {

using Clock = std::function<std::int64_t()>;

Clock systemClock();

} // namespace quorzy::backend
