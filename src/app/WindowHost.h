// The desktop window (GLFW + OpenGL ES 3.0), in two runs:
//   capture      --screenshot / --bench-frames: simulated clocks up to the requested game time, then the frame as a
//                PNG or the frames per second; no window means exit code 1.
//   interactive  the game on real clocks, sound on, paused while minimised or unfocused.
#pragma once

#include <optional>

#include "app/CommandLine.h"

namespace app {

// Whether the options ask for a drawn frame rather than play (--screenshot, --bench-frames).
bool WantsCapture(const AppOptions& options);

// Returns the process exit code.
int RunCapture(const AppOptions& options);
// Returns the process exit code, or nothing (after a warning) when no window can be opened here: the caller may
// then run the game headless.
std::optional<int> RunInteractive(const AppOptions& options);

}  // namespace app
