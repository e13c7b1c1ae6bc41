// Strings under string keys, kept in one JSON object file in the user's data folder.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/storage/JsonFile.h"

namespace gd {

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

  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  void SetString(std::string_view key, std::string value);
  bool HasKey(std::string_view key) const;
  // Every item, by key (a recorded play starts from a copy).
  const std::map<std::string, std::string, std::less<>>& values() const { return _values; }
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every key atomically. False (and an error logged) when the file could not be written; the values in
  // memory are kept, so a later Save may still succeed.
  bool Save();
  // Whether the latest Save failed (false before any save).
  bool lastSaveFailed() const { return _lastSaveFailed; }
  // Why the file could not be read at load, when it exists but could not be (empty otherwise). Saves are refused.
  const std::string& unreadable() const { return _unreadable; }

  const std::filesystem::path& filePath() const { return _file; }
  bool persistent() const { return !_file.empty(); }

  // The store the game uses, set by the host at start-up. Without one, an in-memory store is used and an error
  // logged once.
  static PreferencesStore& Current();
  static void SetCurrent(PreferencesStore* store);
  static bool HasCurrent();

  // Test seam: runs between writing the temporary file and renaming it; returning false stops the save there.
  void SetBeforeRenameForTest(BeforeRenameHook hook) { _beforeRename = std::move(hook); }

 private:
  void Load();
  void MoveAside(const std::string& why);

  std::filesystem::path _file;
  std::map<std::string, std::string, std::less<>> _values;
  BeforeRenameHook _beforeRename;
  bool _lastSaveFailed = false;
  std::string _unreadable;
};

}  // namespace gd
