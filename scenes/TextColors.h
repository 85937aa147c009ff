#pragma once
// The two text colours every menu and level panel writes in: cream for body text, gold for titles and hints.
#include "engine/core/Math.h"

namespace quorzy::scenes {

inline constexpr engine::Color kCreamText{1, 0.96f, 0.86f, 1};
inline constexpr engine::Color kGoldText{1, 0.85f, 0.2f, 1};

} // namespace quorzy::scenes
