/*
 * Starts a game from a set of options and takes it down again. Boot runs LoadScene, which resets
 * the process-wide state, opens the stores, builds the engine and fills its scene, and then
 * Compose, which lets the scene's GameInstaller bind and inject. Both steps do their work once per
 * object. The stores and the loader belong to this object but are reached by the game through
 * global current pointers, so the destructor has to withdraw them.
 */
#include "app/GameBoot.h"

#include <string>
#include <utility>

#include "app/CommandLine.h"
#include "game/base/GameStatics.h"
#include "game/core/GameComponents.h"
#include "game/core/GameInstaller.h"
#include "game/level/LevelGenerator.h"
#include "game/level/LevelPoolManager.h"
#include "game/services/AnalyticEventManager.h"
#include "game/state/PlayerData.h"
#include "game/ui/DeveloperOverlays.h"
#include "platform/audio/AudioBackend.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Material.h"
#include "platform/render/RenderQuality.h"
#include "platform/resources/Resources.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Prefab.h"
#include "platform/storage/FolderLock.h"
#include "platform/storage/PreferencesStore.h"

namespace app {

// An empty data folder option is resolved to the user's data home here, so LoadScene's branch for
// an empty dataDir mainly serves callers that fill BootOptions themselves.
BootOptions BootOptionsFrom(const AppOptions& options) {
  BootOptions boot;
  boot.assetsDir = ResolveAssetsDir(options);
  boot.dataDir = ResolveDataDir(options);
  boot.seed = options.seed;
  boot.startLevel = options.level;
  boot.devOverlays = options.devOverlays;
  return boot;
}

GameBoot::GameBoot(BootOptions options) : _options(std::move(options)) {}

GameBoot::~GameBoot() {
  // The store's writer stops handing outcomes to the engine's queue before the queue goes.
  if (_preferences) _preferences->SetMainThread(nullptr);
  // The scene goes first: its objects hold the catalogue, which reads through the stores.
  _engine.reset();
  // Statics are reset after the engine is gone, so objects destroyed with the scene still find the
  // ones they used.
  game::ResetStatics();
  // The pointer is cleared only if it still refers to this boot's loader; one set later by someone
  // else stays. The store below follows the same rule.
  if (gd::Resources::HasCurrent() && &gd::Resources::Current() == _resources.get()) gd::Resources::SetCurrent(nullptr);
  if (gd::PreferencesStore::HasCurrent() && &gd::PreferencesStore::Current() == _preferences.get())
    gd::PreferencesStore::SetCurrent(nullptr);
}

bool GameBoot::Boot() {
  if (!LoadScene()) return false;
  Compose();
  return true;
}

bool GameBoot::LoadScene() {
  // A second call does no work and repeats the outcome: true only if the first call found an
  // installer. A failed load is not retried.
  if (_loaded) return _installer != nullptr;
  _loaded = true;

  // Every boot starts from a fresh game, so several boots in one process (tests) never see each other.
  game::ResetStatics();
  gd::MaterialLibrary::Instance().Clear();
  gd::RenderQuality::Instance().Reset();
  gd::Audio::Reset();
  // Seeded before the scene loads, so random draws made during loading also follow the seed.
  gd::Random::InitState(_options.seed);

  // The folder is locked before the store opens it, and a refusal ends the boot with no store or
  // engine created. Without a folder there is nothing to lock.
  if (!_options.dataDir.empty()) {
    std::string error;
    gd::FolderLock::Failure failure = gd::FolderLock::Failure::None;
    _folderLock = gd::FolderLock::Take(_options.dataDir, error, failure);
    if (!_folderLock) {
      gd::Log::Error("geardash: " + error + "; the game does not start");
      _dataFolderRefused = true;
      return false;
    }
  }
  _preferences = _options.dataDir.empty() ? std::make_unique<gd::PreferencesStore>()
                                          : std::make_unique<gd::PreferencesStore>(_options.dataDir);
  // Given preferences replace the stored ones rather than merging with them: keys absent from the
  // option are gone.
  if (_options.preferences) {
    _preferences->DeleteAll();
    for (const auto& [key, value] : *_options.preferences) _preferences->SetString(key, value);
  }
  // Taken after any replacement and before the scene loads, so it holds the values the game starts
  // from.
  _firstPreferences = _preferences->values();
  gd::PreferencesStore::SetCurrent(_preferences.get());
  _resources = std::make_unique<gd::Resources>(_options.assetsDir);
  gd::Resources::SetCurrent(_resources.get());
  _engine = std::make_unique<gd::Engine>();
  // Saves are written on a thread of their own; how each ended comes back at the next frame.
  _preferences->SetMainThread(&_engine->mainThread());

  gd::ComponentRegistry& registry = gd::ComponentRegistry::Instance();
  game::RegisterGameComponents(registry);

  std::shared_ptr<const gd::SceneAsset> scene = _resources->LoadScene(_options.scene, &_sceneErrors);
  if (!scene) {
    for (const std::string& e : _sceneErrors.messages) gd::Log::Error(e);
    gd::Log::Error("GameBoot: the scene \"" + _options.scene + "\" could not be loaded from " + _options.assetsDir +
                   "/Scenes; nothing was started");
    return false;
  }
  gd::LoadSceneInto(*scene, _engine->scene(), &_sceneErrors);
  // The list holds messages from both reading the asset and filling the scene. They are logged,
  // but the boot goes on as long as an installer is found.
  for (const std::string& e : _sceneErrors.messages) gd::Log::Error(e);

  _installer = _engine->scene().FindObjectOfType<game::GameInstaller>(true);
  if (!_installer) {
    gd::Log::Error("GameBoot: the scene \"" + _options.scene + "\" has no GameInstaller; nothing was started");
    return false;
  }
  // Set before Compose, so the installer already sees the chosen level. 0 is a real choice; -1
  // leaves the index alone.
  if (_options.startLevel >= 0) game::PlayerData::Instance().levelIndex = _options.startLevel;
  if (_options.devOverlays) game::ShowDeveloperOverlays(_engine->scene());
  return true;
}

void GameBoot::Compose() {
  if (_composed || !_installer) return;
  _composed = true;
  _installer->InstallBindings();
  _installer->InjectAll();
}

bool GameBoot::RunUntilFirstLevel(float frameSeconds) {
  game::LevelGenerator* generator = levelGenerator();
  if (!generator) return false;
  // Stops as soon as a level exists, so a ready level costs no tick. At 1/60 second a frame, the
  // limit of 3 ticks is 0.05 seconds of game time.
  for (int frame = 0; frame < 3 && !generator->CurrentLevel(); ++frame) _engine->Tick(frameSeconds);
  return generator->CurrentLevel().has_value();
}

game::LevelGenerator* GameBoot::levelGenerator() const {
  return _engine ? _engine->scene().FindObjectOfType<game::LevelGenerator>(true) : nullptr;
}

game::LevelPoolManager* GameBoot::levelPoolManager() const {
  return _engine ? _engine->scene().FindObjectOfType<game::LevelPoolManager>(true) : nullptr;
}

bool GameBoot::EndRun() {
  game::AnalyticEventManager::Instance().FlushAnalyticsAtExit();
  // The result covers the preferences only; the analytics flush before it reports nothing here.
  return preferences().Flush();
}

}  // namespace app
