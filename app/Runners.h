#pragma once
// The two ways to run the game. Each returns the process exit code.
#include "app/Options.h"

namespace quorzy::app {

int runHeadless(const Options& options);
int runWindow(const Options& options);
// Plays options.replay back headless: 0 when it ends as recorded, 3 when not, 2 for a bad record.
int replayHeadless(const Options& options);

} // namespace quorzy::app
