// Runs the game without a window, on simulated clocks, as fast as the machine allows.
#pragma once

#include "app/CommandLine.h"

namespace app {

// Returns the process exit code.
int RunHeadless(const AppOptions& options);

}  // namespace app
