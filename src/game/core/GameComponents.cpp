/*
 * Links the type names used in content to component classes, with a reader for those whose fields
 * content can fill. RegisterGameComponents is the complete set: the core types of this file first,
 * then each other group through its own function.
 */
#include "game/core/GameComponents.h"

#include "game/base/Timer.h"
#include "game/camera/CameraComponents.h"
#include "game/core/GameInstaller.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerCharacter.h"
#include "game/level/LevelComponents.h"
#include "game/level/LevelGenerator.h"
#include "game/level/LevelPoolManager.h"
#include "game/racing/RacingComponents.h"
#include "game/runner/RunnerComponents.h"
#include "game/services/BenchmarkManager.h"
#include "game/services/ServiceComponents.h"
#include "game/ui/MenuComponents.h"
#include "game/ui/MenuManager.h"
#include "game/ui/PlayerView.h"
#include "game/ui/ShowroomManager.h"
#include "platform/scene/FieldReader.h"
#include "platform/ui/WorldText.h"

namespace game {

void RegisterCoreComponents(gd::ComponentRegistry& registry) {
  // The quoted names belong to the content format. A C++ member can be renamed freely, but a
  // changed string no longer matches stored scenes.
  registry.Register<GameInstaller>("GameInstaller", [](GameInstaller& g, gd::FieldReader& f) {
    f.ReadRef("mainCharacter", g.mainCharacter);
    f.ReadRef("levelPoolManager", g.levelPoolManager);
    f.ReadRef("levelGenerator", g.levelGenerator);
    f.ReadRef("playerView", g.playerView);
    f.ReadRef("menuManager", g.menuManager);
    f.ReadRef("showroomManager", g.showroomManager);
    f.ReadRef("benchmarkManager", g.benchmarkManager);
  });
  registry.Register<GameManager>("GameManager");
  registry.Register<PlayerCharacter>(
      "PlayerCharacter", [](PlayerCharacter& c, gd::FieldReader& f) { f.ReadRef("balanceText", c.balanceText); });
  // Lets a scene carry its own timer, which Timer::Instance then finds instead of creating one.
  registry.Register<Timer>("Timer");
}

void RegisterGameComponents(gd::ComponentRegistry& registry) {
  RegisterCoreComponents(registry);
  RegisterLevelComponents(registry);
  RegisterRunnerComponents(registry);
  RegisterRacingComponents(registry);
  RegisterCameraComponents(registry);
  RegisterMenuComponents(registry);
  RegisterServiceComponents(registry);
}

}  // namespace game
