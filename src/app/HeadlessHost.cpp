#include "app/HeadlessHost.h"

#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"

namespace app {

namespace {
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr double kDefaultSeconds = 10.0;
}  // namespace

int RunHeadless(const AppOptions& options) {
  gd::Random::InitState(options.seed);
  gd::Engine engine;
  double seconds = options.seconds >= 0 ? options.seconds : kDefaultSeconds;
  gd::Log::Message("geardash: headless run, seed " + std::to_string(options.seed) + ", data in " +
                   ResolveDataDir(options));
  engine.RunFor(seconds, kFrameSeconds);
  char line[160];
  std::snprintf(line, sizeof line, "geardash: ran %llu frames, %.2f s of game time",
                static_cast<unsigned long long>(engine.time().frameCount), engine.time().time);
  gd::Log::Message(line);
  return 0;
}

}  // namespace app
