// Strings under string keys, kept in one JSON object file in the user's data folder.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/storage/JsonFile.h"

namespace gd {

class BackgroundWriter;
class MainThreadQueue;

class PreferencesStore {
 public:
  static constexpr const char* kDefaultFileName = "prefs.json";

  // Loads "<dataDir>/<fileName>". A missing file is an empty store; a file that is not a JSON object of strings (or
  // not a regular file, or larger than gd::kMaxReadBytes) is moved aside to "<fileName>.corrupt" (or ".corrupt.1",
  // ".corrupt.2", ... when that exists) with a warning, and the store starts empty. A file that exists but cannot be
  // read just now (permissions, an I/O error) is left alone: the store starts empty and refuses to save over it.
  explicit PreferencesStore(std::filesystem::path dataDir, std::string fileName = kDefaultFileName);
  // A store that lives in memory only: Save keeps nothing and succeeds.
  PreferencesStore();
  // Waits for the last save to land (a failure is logged).
  ~PreferencesStore();
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;

  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  void SetString(std::string_view key, std::string value);
  bool HasKey(std::string_view key) const;
  // Every item, by key (a recorded play starts from a copy).
  const std::map<std::string, std::string, std::less<>>& values() const { return _values; }
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Hands a snapshot of every key to a writer thread, which replaces the file atomically, and returns at once: the
  // items in memory are the truth, reads see them at once. False (and an error logged) only when the store refuses
  // to save (the file could not be read at load). How the write ended comes back on the main thread (the queue set
  // by SetMainThread, or the next Save or Flush): a failure is logged naming the file and the reason, and
  // lastSaveFailed says it; the values stay in memory, so a later Save may still succeed. Saves handed over while
  // one is being written coalesce into the newest. In the browser, localStorage is written at once and the result
  // returned.
  bool Save();
  // Waits until every save handed over has landed or failed, takes the outcome, and returns !lastSaveFailed().
  // Hosts call it at exit.
  bool Flush();
  // Whether the latest save that finished failed (false before any save).
  bool lastSaveFailed() const { return _lastSaveFailed; }
  // Where the writer hands its outcomes back: the main thread's queue (the engine's), drained each frame; nullptr
  // detaches it, which the owner of the queue must do before the queue goes.
  void SetMainThread(MainThreadQueue* queue);
  // Why the file could not be read at load, when it exists but could not be (empty otherwise). Saves are refused.
  const std::string& unreadable() const { return _unreadable; }

  const std::filesystem::path& filePath() const { return _file; }
  bool persistent() const { return !_file.empty(); }

  // The store the game uses, set by the host at start-up. Without one, an in-memory store is used and an error
  // logged once.
  static PreferencesStore& Current();
  static void SetCurrent(PreferencesStore* store);
  static bool HasCurrent();

  // Test seam: runs between writing the temporary file and renaming it (on the writer's thread); returning false
  // stops the save there.
  void SetBeforeRenameForTest(BeforeRenameHook hook) { _beforeRename = std::move(hook); }

 private:
  void Load();
  // The web build's store: the page's localStorage, read at once and written at once.
  void LoadLocalStorage();
  bool SaveLocalStorage();
  void MoveAside(const std::string& why);
  void TakeOutcomes();

  std::filesystem::path _file;
  std::map<std::string, std::string, std::less<>> _values;
  BeforeRenameHook _beforeRename;
  std::unique_ptr<BackgroundWriter> _writer;  // started by the first save
  MainThreadQueue* _mainThread = nullptr;
  bool _lastSaveFailed = false;
  std::string _unreadable;
};

}  // namespace gd
