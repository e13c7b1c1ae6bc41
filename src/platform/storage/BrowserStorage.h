// The browser's localStorage as a map of strings (web build only): each preference is one localStorage item under
// its own key, so the player record is the item "player_data" holding the record's JSON text.
#pragma once

#ifdef __EMSCRIPTEN__

#include <map>
#include <string>

namespace gd::browser {

// Every item of the page's localStorage. False with `error` when the browser refuses storage (privacy settings,
// storage switched off); `values` is then left empty.
bool ReadLocalStorage(std::map<std::string, std::string, std::less<>>& values, std::string& error);
// Sets every item of `values` and removes the items it no longer has. The page's storage belongs to the game alone.
bool WriteLocalStorage(const std::map<std::string, std::string, std::less<>>& values, std::string& error);

}  // namespace gd::browser

#endif
