// The player record loader: the input is the text of prefs.json on disk, and also the record's own text under
// "player_data". Loading must never crash or hang, and whatever loads must save as a text that loads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "game/base/GameStatics.h"
#include "game/state/PlayerData.h"
#include "platform/storage/PreferencesStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  std::string_view text(reinterpret_cast<const char*>(data), size);

  // prefs.json as the file: a store that loads it (or moves it aside) and then saves.
  std::filesystem::path dir = fuzz::Scratch() / "data";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  fuzz::WriteFile(dir / "prefs.json", text);
  {
    gd::PreferencesStore store(dir);
    store.SetString("probe", "1");
    // Saves are written by a background writer: the reload waits for this one to land.
    if (!store.Save() || !store.Flush()) fuzz::Fail("a store could not save after loading the input");
    gd::PreferencesStore again(dir);
    if (again.GetString("probe") != "1") fuzz::Fail("a saved store did not load back");
  }

  // The record's text under "player_data" of a store in memory.
  {
    gd::PreferencesStore store;
    gd::PreferencesStore::SetCurrent(&store);
    game::ResetStatics();
    store.SetString(game::PlayerData::PLAYER_PREFS_KEY, std::string(text));
    std::string saved = game::PlayerData::Instance().ToJson();
    // What the record saves must load back as the same record, member for member.
    game::ResetStatics();
    store.SetString(game::PlayerData::PLAYER_PREFS_KEY, saved);
    std::string again = game::PlayerData::Instance().ToJson();
    if (again != saved) fuzz::Fail("the saved record reads back differently:\n" + saved + "\n" + again);
    game::ResetStatics();
    gd::PreferencesStore::SetCurrent(nullptr);
  }
  return 0;
}
