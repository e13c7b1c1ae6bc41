#include "game/level/LevelComponents.h"

#include "game/level/CollectibleBase.h"
#include "game/level/EndPlatform.h"
#include "game/level/Gate.h"
#include "game/level/LevelGenerator.h"
#include "game/level/LevelPoolManager.h"
#include "game/level/PlatformBase.h"
#include "game/level/ResultPlatform.h"
#include "game/racing/RacingComponents.h"
#include "game/ui/ShowroomObject.h"

namespace game {

void RegisterLevelComponents(gd::ComponentRegistry& registry) {
  registry.Register<PlatformBase>("PlatformBase");
  registry.Register<EndPlatform>("EndPlatform");
  registry.Register<ResultPlatform>("ResultPlatform");
  // The result platform template carries the race cars, rings and triggers, so they are read with it.
  RegisterRacingComponents(registry);
  registry.Register<NutritiveCollectible>("NutritiveCollectible");
  registry.Register<ReductiveCollectible>("ReductiveCollectible");
  registry.Register<KeyCollectible>("KeyCollectible");
  registry.Register<Gate>(
      "Gate", [](Gate& gate, gd::FieldReader& fields) { fields.Read("showDescription", gate.showDescription); });
  // The pools hand out showroom stands, so the stand template is read with the rest of the catalogue.
  registry.Register<ShowroomObject>("ShowroomObject");
  registry.Register<LevelPoolManager>("LevelPoolManager");
  registry.Register<LevelGenerator>("LevelGenerator");
}

}  // namespace game
