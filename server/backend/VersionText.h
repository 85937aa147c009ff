#pragma once

#include <string_view>

namespace quorzy::backend {

// True for dotted whole numbers such as 1.8.5: what the game can compare part by part.
bool isVersionText(std::string_view text);

} // namespace quorzy::backend
