#include "game/level/LevelComponents.h"

#include "game/level/EndPlatform.h"
#include "game/level/LevelGenerator.h"
#include "game/level/LevelPoolManager.h"
#include "game/level/PlatformBase.h"
#include "game/level/ResultPlatform.h"
#include "game/racing/RacingComponents.h"
#include "game/runner/PickupComponents.h"
#include "game/ui/ShowroomObject.h"
#include "game/ui/ShowroomRotator.h"

namespace game {

void RegisterLevelComponents(gd::ComponentRegistry& registry) {
  registry.Register<PlatformBase>("PlatformBase");
  registry.Register<EndPlatform>("EndPlatform");
  registry.Register<ResultPlatform>("ResultPlatform");
  // The result platform template carries the race cars, rings and triggers, so they are read with it.
  RegisterRacingComponents(registry);
  // The pooled pick-ups and gates live in game/runner; the catalogue needs their names with the rest.
  RegisterPickupComponents(registry);
  // The pools hand out showroom stands, so the stand template is read with the rest of the catalogue.
  registry.Register<ShowroomObject>("ShowroomObject", ShowroomObject::Read);
  registry.Register<ShowroomRotator>("ShowroomRotator", ShowroomRotator::Read);
  registry.Register<LevelPoolManager>("LevelPoolManager");
  registry.Register<LevelGenerator>("LevelGenerator");
}

}  // namespace game
