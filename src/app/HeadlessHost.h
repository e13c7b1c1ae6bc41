// Runs the game without a window, on simulated clocks, as fast as the machine allows.
#pragma once

#include <memory>

#include "app/CommandLine.h"

namespace gd {
class ScriptedInput;
}

namespace app {

// Reads the --script file, if any, into `script`. A broken script logs every bad line and gives false: the caller
// exits 2 without running anything.
bool LoadInputScript(const AppOptions& options, std::unique_ptr<gd::ScriptedInput>& script);

// Returns the process exit code.
int RunHeadless(const AppOptions& options);

}  // namespace app
