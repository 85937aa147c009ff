#pragma once
// Integer sums that stop at the largest int instead of overflowing (scores and thresholds that grow
// for as long as a run lasts).
#include <climits>

namespace quorzy {

inline int saturatingAdd(int a, int b) {
    int sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT_MAX : INT_MIN;
    return sum;
}

} // namespace quorzy
