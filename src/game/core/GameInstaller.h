// The composition root. InstallBindings registers the scene's main objects and creates the two service objects;
// InjectAll then hands every receiver in the scene its collaborators, once each, before any receiver's first frame.
// Both are called by the boot right after the scene is loaded.
#pragma once

#include "game/core/DiContainer.h"
#include "platform/scene/Component.h"

namespace game {

class BenchmarkManager;
class CharacterBase;
class LevelGenerator;
class LevelPoolManager;
class MenuManager;
class PlayerView;
class ShowroomManager;

class GameInstaller : public gd::Component {
 public:
  // 1. the configuration asset is read; 2. one RemoteConfigManager is created; 3. the seven scene objects below are
  // bound in this order; 4. one AssetManager is created (it loads the catalogue). Runs once; a second call is
  // refused with a warning.
  void InstallBindings();
  // The injection operations, in a fixed order: the pools, the showroom, the generator, the player view, the menus,
  // then GameManager. Every receiver of a kind in the scene gets the call, active or not.
  void InjectAll();

  DiContainer& container() { return _container; }

  CharacterBase* mainCharacter = nullptr;
  LevelPoolManager* levelPoolManager = nullptr;
  LevelGenerator* levelGenerator = nullptr;
  PlayerView* playerView = nullptr;
  MenuManager* menuManager = nullptr;
  ShowroomManager* showroomManager = nullptr;
  BenchmarkManager* benchmarkManager = nullptr;

 private:
  template <class T>
  void BindSceneObject(const char* name, const char* field, T* instance);

  DiContainer _container;
  bool _installed = false;
  bool _injected = false;
};

}  // namespace game
