#pragma once
// The two ways to run the game. Each returns the process exit code.
#include "app/Options.h"

namespace quorzy::app {

int runHeadless(const Options& options);
int runWindow(const Options& options);

} // namespace quorzy::app
