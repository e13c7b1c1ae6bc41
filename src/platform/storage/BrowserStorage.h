// The browser's localStorage as a map of strings: each preference is one localStorage item under its own key, so
// the player record is the item "player_data" holding the record's JSON text. Only the web build has it; elsewhere
// the calls refuse, and the preferences store keeps its file (kLocalStorage says which the build has).
#pragma once

#include <map>
#include <string>

namespace gd::browser {

#ifdef __EMSCRIPTEN__
inline constexpr bool kLocalStorage = true;
#else
inline constexpr bool kLocalStorage = false;
#endif

// Every item of the page's localStorage. False with `error` when the browser refuses storage (privacy settings,
// storage switched off) or there is no browser; `values` is then left empty.
bool ReadLocalStorage(std::map<std::string, std::string, std::less<>>& values, std::string& error);
// Sets every item of `values` and removes the items it no longer has. The page's storage belongs to the game alone.
bool WriteLocalStorage(const std::map<std::string, std::string, std::less<>>& values, std::string& error);

}  // namespace gd::browser
