#include "app/WindowHost.h"

#include "app/HeadlessHost.h"

namespace app {

int RunWindowed(const AppOptions& options) { return RunHeadless(options); }

}  // namespace app
