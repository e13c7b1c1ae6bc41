/*
 * Keeps string preferences in an in-memory map that reads and edits use directly, and copies the
 * whole map to a JSON file, or to the browser's localStorage, on each Save. Load runs once, from
 * the constructor, and decides whether the store starts filled, empty, or empty with saving
 * refused. In file mode Save hands a serialized snapshot to a background writer, and the results
 * return through TakeOutcomes, called from the main thread's queue, the next Save or Flush. Edits
 * are not saved on their own: the destructor waits for saves already handed over but starts none.
 */
#include "platform/storage/PreferencesStore.h"

#include "platform/core/Log.h"
#include "platform/storage/BackgroundWriter.h"
#include "platform/storage/BrowserStorage.h"
#include "platform/time/MainThreadQueue.h"

namespace gd {

namespace fs = std::filesystem;

namespace {
// Not owned: whoever sets the store must keep it alive until another, or nullptr, is set.
PreferencesStore* g_current = nullptr;
}

PreferencesStore::PreferencesStore(fs::path dataDir, std::string fileName) : _file(std::move(dataDir) / fileName) {
  Load();
}

PreferencesStore::PreferencesStore() = default;

PreferencesStore::~PreferencesStore() {
  // Flush then takes the remaining outcomes itself, so a failure in the last save is still logged.
  SetMainThread(nullptr);
  Flush();
}

void PreferencesStore::Load() {
  if (browser::kLocalStorage) return LoadLocalStorage();
  std::string text, why;
  ReadFailure failure = ReadFailure::None;
  nlohmann::json doc;
  if (!ReadTextFile(_file, text, why, kMaxReadBytes, &failure)) {
    if (failure == ReadFailure::Missing) return;  // first run
    if (failure == ReadFailure::Unreadable) {
      // It may hold the player's progress and be readable again later: never replace it in this run.
      _unreadable = why;
      Log::Error("PreferencesStore: " + _file.string() + " cannot be read (" + why +
                 "); starting with empty preferences and not saving over the file in this run");
      return;
    }
    // NotAFile and TooLarge end up here: unlike an unreadable file, reading again later would not
    // help.
    MoveAside(why);
    return;
  }
  if (!ParseJson(text, doc, why)) {
    MoveAside(why);
    return;
  }
  if (!doc.is_object()) {
    MoveAside("expected a JSON object of strings");
    return;
  }
  // Filled on the side, so a bad value halfway leaves the store empty instead of half loaded:
  // {"a":"1","b":2} loads nothing, not just "a".
  std::map<std::string, std::string, std::less<>> values;
  for (auto& [key, value] : doc.items()) {
    if (!value.is_string()) {
      MoveAside("the value of \"" + key + "\" is not a string");
      return;
    }
    values[key] = value.get<std::string>();
  }
  _values = std::move(values);
}

// In the browser the preferences live in localStorage, one item per key; every item there is a string already.
void PreferencesStore::LoadLocalStorage() {
  std::string refused;
  if (!browser::ReadLocalStorage(_values, refused))
    Log::Warning("PreferencesStore: the browser's localStorage cannot be read (" + refused +
                 "); starting with empty preferences");
}

bool PreferencesStore::SaveLocalStorage() {
  std::string refused;
  _lastSaveFailed = !browser::WriteLocalStorage(_values, refused);
  if (_lastSaveFailed) Log::Error("PreferencesStore: saving to the browser's localStorage failed: " + refused);
  return !_lastSaveFailed;
}

void PreferencesStore::MoveAside(const std::string& why) {
  // Never overwrite an earlier corrupt copy: the player's data may still be recoverable from it.
  std::error_code ec;
  fs::path aside = _file;
  aside += ".corrupt";
  // exists follows links and reports false for a dangling one, hence is_symlink as well. With
  // ".corrupt" and ".corrupt.1" taken, the loop stops at ".corrupt.2".
  for (int n = 1; fs::exists(aside, ec) || fs::is_symlink(aside, ec); ++n) {
    aside = _file;
    aside += ".corrupt." + std::to_string(n);
  }
  fs::rename(_file, aside, ec);
  if (ec) {
    Log::Warning("PreferencesStore: " + _file.string() + " cannot be read (" + why +
                 ") and could not be moved aside (" + ec.message() + "); starting with empty preferences");
    return;
  }
  Log::Warning("PreferencesStore: " + _file.string() + " cannot be read (" + why + "); kept as " + aside.string() +
               ", starting with empty preferences");
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view defaultValue) const {
  // The map's std::less<> comparator lets find take the string_view without building a
  // std::string.
  auto it = _values.find(key);
  return it == _values.end() ? std::string(defaultValue) : it->second;
}

void PreferencesStore::SetString(std::string_view key, std::string value) {
  auto it = _values.find(key);
  if (it == _values.end())
    _values.emplace(std::string(key), std::move(value));
  else
    it->second = std::move(value);
}

bool PreferencesStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

void PreferencesStore::DeleteKey(std::string_view key) {
  auto it = _values.find(key);
  if (it != _values.end()) _values.erase(it);
}

void PreferencesStore::DeleteAll() { _values.clear(); }

bool PreferencesStore::Save() {
  // Tested before the browser branch, so a memory-only store never writes to the page's
  // localStorage.
  if (_file.empty()) return true;
  if (browser::kLocalStorage) return SaveLocalStorage();
  if (!_unreadable.empty()) {
    // A refusal counts as a failed save, so a later Flush returns false too.
    _lastSaveFailed = true;
    Log::Error("PreferencesStore: not saving " + _file.string() + ": it could not be read at start-up (" + _unreadable +
               "), and saving now would replace what it holds");
    return false;
  }
  // Without a queue attached, this is where failures of earlier saves get noticed between flushes.
  TakeOutcomes();
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [key, value] : _values) doc[key] = value;
  // Invalid UTF-8 in a value must not throw out of Save; replace it rather than lose the other keys.
  std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (!_writer) {
    _writer = std::make_unique<BackgroundWriter>(_file);
    // The writer did not exist when the queue was set, so set it again to register the callback.
    // Passing the same queue makes previous equal queue, so nothing is forgotten.
    SetMainThread(_mainThread);
  }
  _writer->Write(text, _beforeRename);
  return true;
}

bool PreferencesStore::Flush() {
  if (_writer) _writer->Wait();
  TakeOutcomes();
  return !_lastSaveFailed;
}

void PreferencesStore::TakeOutcomes() {
  if (!_writer) return;
  for (BackgroundWriter::Outcome& outcome : _writer->TakeOutcomes()) {
    // Each outcome overwrites the flag, so the newest decides: a failure followed by a success
    // leaves it false.
    _lastSaveFailed = !outcome.ok;
    if (!outcome.ok) Log::Error("PreferencesStore: saving " + _file.string() + " failed: " + outcome.error);
  }
}

// The outcomes posted to a queue are the store's work: the store forgets them when it leaves that queue (its
// destructor does), so they never run against a store that is gone.
void PreferencesStore::SetMainThread(MainThreadQueue* queue) {
  MainThreadQueue* previous = _mainThread;
  _mainThread = queue;
  // Redirect the writer before clearing the old queue; the other way round, it could post there
  // between the two calls. Dropped callbacks lose no outcome, since the next Save or Flush takes
  // it.
  if (_writer) _writer->NotifyOn(queue, this, [this] { TakeOutcomes(); });
  if (previous && previous != queue) previous->Forget(this);
}

PreferencesStore& PreferencesStore::Current() {
  if (!g_current) {
    // Shared by all callers until a store is set; its values are not carried over to that store.
    static PreferencesStore fallback;
    static bool warned = false;
    if (!warned) {
      warned = true;
      Log::Error(
          "PreferencesStore::Current: no store was set; the host must call PreferencesStore::SetCurrent at "
          "start-up. Preferences are kept in memory only");
    }
    return fallback;
  }
  return *g_current;
}

void PreferencesStore::SetCurrent(PreferencesStore* store) { g_current = store; }

bool PreferencesStore::HasCurrent() { return g_current != nullptr; }

}  // namespace gd
