#pragma once
// One line per event on standard error, stamped with the UTC time.
#include <string_view>

namespace quorzy::sessiond {

void logLine(std::string_view line);

} // namespace quorzy::sessiond
