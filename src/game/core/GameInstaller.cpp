/*
 * Fills the container with the scene's main objects and two services, then passes them on to the
 * receivers as plain pointers. InstallBindings has to come first, because InjectAll resolves what
 * it bound; each has its own flag, so a repeated call is refused. The scene references come from
 * the component's public fields and are read during InstallBindings, so a field set after that
 * call does not reach the container.
 */
#include "game/core/GameInstaller.h"

#include <memory>
#include <string>

#include "game/base/CallTrace.h"
#include "game/core/CharacterBase.h"
#include "game/core/GameManager.h"
#include "game/level/AssetManager.h"
#include "game/level/LevelGenerator.h"
#include "game/level/LevelPoolManager.h"
#include "game/services/BenchmarkManager.h"
#include "game/services/RemoteConfigManager.h"
#include "game/state/GameConfig.h"
#include "game/ui/MenuManager.h"
#include "game/ui/PlayerView.h"
#include "game/ui/ShowroomManager.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

template <class T>
void GameInstaller::BindSceneObject(const char* name, const char* field, T* instance) {
  // A missing reference is reported but still bound, so start-up goes on with the other bindings.
  if (!instance)
    gd::Log::Error(std::string("GameInstaller: \"") + field + "\" is not set in the scene; " + name +
                   " is bound as none and whatever needs it will not work");
  _container.BindInstance<T>(name, instance);
}

void GameInstaller::InstallBindings() {
  if (_installed) {
    gd::Log::Warning("GameInstaller: InstallBindings runs once per scene; the second call was ignored");
    return;
  }
  // Set before the work starts, so a call that arrived while the bindings are being made would be
  // refused too.
  _installed = true;
  CallTrace::Record("GameInstaller.InstallBindings");

  // Read first, so that the configuration asset is loaded before anything else is registered.
  GameConfig::Instance();
  CallTrace::Record("GameConfig.Instance");

  // Passes the singleton's accessor, so the binding and direct callers of
  // RemoteConfigManager::Instance share one object; the AssetManager below is handed over in a
  // unique_ptr from a factory instead.
  _container.BindEagerShared<RemoteConfigManager>("RemoteConfigManager", &RemoteConfigManager::Instance);

  BindSceneObject<CharacterBase>("CharacterBase", "mainCharacter", mainCharacter);
  BindSceneObject<LevelPoolManager>("LevelPoolManager", "levelPoolManager", levelPoolManager);
  BindSceneObject<LevelGenerator>("LevelGenerator", "levelGenerator", levelGenerator);
  BindSceneObject<PlayerView>("PlayerView", "playerView", playerView);
  BindSceneObject<MenuManager>("MenuManager", "menuManager", menuManager);
  BindSceneObject<ShowroomManager>("ShowroomManager", "showroomManager", showroomManager);
  BindSceneObject<BenchmarkManager>("BenchmarkManager", "benchmarkManager", benchmarkManager);

  _container.BindEager<AssetManager>("AssetManager", [] { return std::make_unique<AssetManager>(); });
}

void GameInstaller::InjectAll() {
  // An early call returns before _injected is set, so it does not use up the single run.
  if (!_installed) {
    gd::Log::Error("GameInstaller: InjectAll before InstallBindings; call InstallBindings first");
    return;
  }
  if (_injected) {
    gd::Log::Warning("GameInstaller: the injections run once per scene; the second call was ignored");
    return;
  }
  _injected = true;

  gd::Scene& scene = gameObject()->scene();
  auto* assets = _container.Resolve<AssetManager>();
  auto* pools = _container.Resolve<LevelPoolManager>();
  auto* character = _container.Resolve<CharacterBase>();
  auto* benchmark = _container.Resolve<BenchmarkManager>();
  auto* generator = _container.Resolve<LevelGenerator>();
  auto* view = _container.Resolve<PlayerView>();
  auto* menus = _container.Resolve<MenuManager>();
  auto* showroom = _container.Resolve<ShowroomManager>();

  // Each loop searches the scene instead of using the bound object, so a second object of the same
  // kind is injected as well, with the same collaborators. The pools get their assets before the
  // showroom and the generator are given the pools.
  for (LevelPoolManager* r : scene.FindObjectsOfType<LevelPoolManager>(true)) {
    CallTrace::Record("LevelPoolManager.OnInitialize");
    r->OnInitialize(assets);
  }
  for (ShowroomManager* r : scene.FindObjectsOfType<ShowroomManager>(true)) {
    CallTrace::Record("ShowroomManager.OnInitialize");
    r->OnInitialize(assets, pools);
  }
  for (LevelGenerator* r : scene.FindObjectsOfType<LevelGenerator>(true)) {
    CallTrace::Record("LevelGenerator.OnInitialize");
    r->OnInitialize(pools, character, benchmark);
  }
  for (PlayerView* r : scene.FindObjectsOfType<PlayerView>(true)) {
    CallTrace::Record("PlayerView.OnInitialize");
    r->OnInitialize(character, generator);
  }
  for (MenuManager* r : scene.FindObjectsOfType<MenuManager>(true)) {
    CallTrace::Record("MenuManager.OnInitialize");
    r->OnInitialize(character);
  }
  // Last, because GameManager's start-up calls Init on the view, the generator, the menus and the
  // showroom, which need their own collaborators by then.
  for (GameManager* r : scene.FindObjectsOfType<GameManager>(true)) {
    CallTrace::Record("GameManager.OnInitialize");
    r->OnInitialize(character, generator, view, menus, showroom);
  }
}

}  // namespace game
