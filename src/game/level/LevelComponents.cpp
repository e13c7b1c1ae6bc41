/*
 * Binds the type names written in content to component classes. The strings are keys, so renaming
 * a class must leave its string as it is.
 */
#include "game/level/LevelComponents.h"

#include "game/level/EndPlatform.h"
#include "game/level/LevelGenerator.h"
#include "game/level/LevelPoolManager.h"
#include "game/level/PlatformBase.h"
#include "game/level/ResultPlatform.h"

namespace game {

void RegisterLevelComponents(gd::ComponentRegistry& registry) {
  registry.Register<PlatformBase>("PlatformBase");
  registry.Register<EndPlatform>("EndPlatform");
  registry.Register<ResultPlatform>("ResultPlatform");
  registry.Register<LevelPoolManager>("LevelPoolManager");
  registry.Register<LevelGenerator>("LevelGenerator");
}

}  // namespace game
