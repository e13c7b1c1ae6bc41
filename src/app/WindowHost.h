// Runs the game in a desktop window (GLFW + OpenGL ES 3.0) on real clocks, or, with --screenshot, on simulated
// clocks until the requested game time and writes that frame as a PNG.
#pragma once

#include "app/CommandLine.h"

namespace app {

// Returns the process exit code.
int RunWindowed(const AppOptions& options);

}  // namespace app
