#include "server/backend/Clock.h"

#include <chrono>

namespace quorzy::backend {

Clock systemClock() {
    return [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    };
}

} // namespace quorzy::backend
