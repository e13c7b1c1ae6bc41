// geardash: the game's entry point: a window by default, or headless with --headless.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ContentCheck.h"
#include "app/HeadlessHost.h"
#include "app/LevelDump.h"
#include "app/WindowHost.h"
#include "platform/services/Services.h"
#include "platform/services/http/CurlHttpTransport.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::AppOptions options;
  std::string error;
  if (!app::ParseCommandLine(args, options, error)) {
    std::fprintf(stderr, "geardash: %s\n\n%s", error.c_str(), app::Usage().c_str());
    return 2;
  }
  if (options.help || options.version) {
    std::fputs((options.help ? app::Usage() : app::VersionText()).c_str(), stdout);
    return 0;
  }
  gd::Log::SetPrintLevel(options.logLevel);
  if (options.checkContent) return app::RunContentCheck(options);
  // The remote-settings client reads URLs through libcurl; its source comes from the flag or the data folder.
  gd::Services::SetHttpTransport(std::make_shared<gd::CurlHttpTransport>());
  app::ConfigureRemoteSettings(options);
  app::ConfigureAnalytics(options);
  if (!options.dumpLevel.empty()) return app::RunLevelDump(options);
  // One host per run, chosen here. The run summary and replays belong to headless runs; where no window can be
  // opened the game plays headless.
  if (!options.headless && options.summary.empty() && options.replay.empty()) {
    if (app::WantsCapture(options)) return app::RunCapture(options);
    if (std::optional<int> code = app::RunInteractive(options)) return *code;
  }
  return app::RunHeadless(options);
}
