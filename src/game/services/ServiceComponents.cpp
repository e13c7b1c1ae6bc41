#include "game/services/ServiceComponents.h"

#include "game/services/AudioManager.h"
#include "game/services/BenchmarkManager.h"
#include "platform/scene/FieldReader.h"

namespace game {

void RegisterServiceComponents(gd::ComponentRegistry& registry) {
  registry.Register<AudioManager>("AudioManager");
  registry.Register<BenchmarkManager>("BenchmarkManager", [](BenchmarkManager& b, gd::FieldReader& f) {
    if (f.Read("benchmarkDuration", b.benchmarkDuration) && !(b.benchmarkDuration > 0)) {
      f.Error("benchmarkDuration", "expected seconds above 0");
      b.benchmarkDuration = 5;
    }
  });
}

}  // namespace game
