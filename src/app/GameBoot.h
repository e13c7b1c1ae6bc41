// Brings the whole game up in one process: the engine and its stores, the game's components, the main scene and
// its composition. The game itself starts on the first frame (GameManager), which generates the first level.
//
//   app::GameBoot boot({.assetsDir = "...", .dataDir = "..."});
//   if (!boot.Boot()) return 1;
//   boot.engine().RunFor(5);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/scene/FieldReader.h"

namespace gd {
class Engine;
class FolderLock;
class PreferencesStore;
class Resources;
}  // namespace gd

namespace game {
class GameInstaller;
class LevelGenerator;
class LevelPoolManager;
}  // namespace game

namespace app {

struct AppOptions;

struct BootOptions {
  std::string assetsDir;   // the content folder (holds Resources/ and Scenes/)
  std::string dataDir;     // the preferences folder; empty: preferences in memory only
  std::uint64_t seed = 1;  // of the one random source
  int startLevel = -1;     // 0 or more: the player record's level index is set to it before the game starts
  std::string scene = "Main";
  bool devOverlays = false;  // the developer overlays on (they are off in the scene)
  // When set, the preferences store starts with exactly these items, whatever the data folder holds (a replay
  // starts where the recorded play started).
  std::optional<std::map<std::string, std::string, std::less<>>> preferences;
};

// The boot options a command line asks for (content and data folders resolved); every host boots from these.
BootOptions BootOptionsFrom(const AppOptions& options);

class GameBoot {
 public:
  explicit GameBoot(BootOptions options);
  GameBoot(const GameBoot&) = delete;
  GameBoot& operator=(const GameBoot&) = delete;
  ~GameBoot();

  // LoadScene, then Compose. False when the scene could not be loaded (the errors are logged).
  bool Boot();

  // The steps of Boot, for callers that look in between:
  // fresh statics, seeded random source, the engine, the stores made current, every component registered, and the
  // scene file loaded into the scene (Awake and OnEnable have run). False when the scene is missing or malformed.
  bool LoadScene();
  // The composition root's bindings and injections. Nothing has had a frame yet.
  void Compose();

  // Runs frames until the first level has been generated (the first frame does it); false if it was not.
  bool RunUntilFirstLevel(float frameSeconds = 1.0f / 60.0f);

  // The end of a run, for every host that has one: what the analytics collector has not taken yet is sent now (or
  // waits on disk for the next run), and the last save lands. False when that save failed (it is logged).
  bool EndRun();

  gd::Engine& engine() { return *_engine; }
  gd::PreferencesStore& preferences() { return *_preferences; }
  // The boot stopped before touching the data folder: another instance holds it, or it cannot be used. Hosts exit
  // with 2.
  bool dataFolderRefused() const { return _dataFolderRefused; }
  gd::Resources& resources() { return *_resources; }
  const BootOptions& options() const { return _options; }
  const gd::ContentErrors& sceneErrors() const { return _sceneErrors; }
  // The preferences store's items as the boot found them, before the game read or changed any.
  const std::map<std::string, std::string, std::less<>>& firstPreferences() const { return _firstPreferences; }

  // The scene's main objects (nullptr before LoadScene or when the scene lacks them).
  game::GameInstaller* installer() const { return _installer; }
  game::LevelGenerator* levelGenerator() const;
  game::LevelPoolManager* levelPoolManager() const;

 private:
  BootOptions _options;
  // Declared first, so it is let go last, after the store's last save has landed.
  std::unique_ptr<gd::FolderLock> _folderLock;
  bool _dataFolderRefused = false;
  std::unique_ptr<gd::PreferencesStore> _preferences;
  std::unique_ptr<gd::Resources> _resources;
  std::unique_ptr<gd::Engine> _engine;
  gd::ContentErrors _sceneErrors;
  std::map<std::string, std::string, std::less<>> _firstPreferences;
  game::GameInstaller* _installer = nullptr;
  bool _loaded = false;
  bool _composed = false;
};

}  // namespace app
