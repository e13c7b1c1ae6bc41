#include "app/HeadlessHost.h"

#include <cstdio>
#include <memory>

#include "app/GameBoot.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/ScriptedInput.h"

namespace app {

namespace {
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr double kDefaultSeconds = 10.0;
}  // namespace

int RunHeadless(const AppOptions& options) {
  std::unique_ptr<gd::ScriptedInput> script;
  if (!options.script.empty()) {
    std::vector<std::string> errors;
    script = gd::ScriptedInput::Load(options.script, errors);
    if (!script) {
      for (const auto& e : errors) gd::Log::Error(e);
      gd::Log::Error("geardash: the input script " + options.script + " cannot be used; nothing was run");
      return 2;
    }
  }

  std::string dataDir = ResolveDataDir(options);
  BootOptions bootOptions;
  bootOptions.assetsDir = ResolveAssetsDir(options);
  bootOptions.dataDir = dataDir;
  bootOptions.seed = options.seed;
  bootOptions.startLevel = options.level;
  bootOptions.devOverlays = options.devOverlays;
  GameBoot game(bootOptions);
  if (!game.Boot()) return 1;

  gd::Engine& engine = game.engine();
  if (script) engine.input().Play(std::move(script));
  double seconds = options.seconds >= 0 ? options.seconds : kDefaultSeconds;
  gd::Log::Message("geardash: headless run, seed " + std::to_string(options.seed) + ", data in " + dataDir);
  engine.RunFor(seconds, kFrameSeconds);
  char line[160];
  std::snprintf(line, sizeof line, "geardash: ran %llu frames, %.2f s of game time",
                static_cast<unsigned long long>(engine.time().frameCount), engine.time().time);
  gd::Log::Message(line);
  return 0;
}

}  // namespace app
