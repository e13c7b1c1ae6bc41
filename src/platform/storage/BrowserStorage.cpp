/*
 * Moves the whole of localStorage between C++ and JavaScript in one call each way, as JSON text.
 * The two EM_JS functions catch what the browser throws and turn it into an error reply, TakeJson
 * parses and frees that reply, and the gd::browser functions convert between JSON and the map.
 * Without Emscripten both of those refuse with a fixed error.
 */
#include "platform/storage/BrowserStorage.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace {

// Both calls trade one JSON text: {"items": {...}} or {"error": "..."}. The returned text is malloc'ed.
// clang-format off
EM_JS(char*, gd_local_storage_read, (), {
  var out;
  try {
    var items = {};
    for (var i = 0; i < localStorage.length; i++) {
      var key = localStorage.key(i);
      items[key] = localStorage.getItem(key);
    }
    out = {items: items};
  } catch (e) {
    out = {error: String(e)};
  }
  return allocateUTF8(JSON.stringify(out));
});

EM_JS(char*, gd_local_storage_write, (const char* text), {
  var out = {};
  try {
    var items = JSON.parse(UTF8ToString(text));
    // Stale keys are gathered first and removed later, since removing inside the loop would shift
    // the indexes and skip items. With a, b and c stored and only c in `items`, `stale` ends up
    // holding a and b.
    var stale = [];
    for (var i = 0; i < localStorage.length; i++) {
      var key = localStorage.key(i);
      if (!Object.prototype.hasOwnProperty.call(items, key)) stale.push(key);
    }
    // Setting comes before removing: when setItem throws, as on a full quota, no stale item has
    // been lost yet, though items set before the throw keep their new values.
    for (var k in items) localStorage.setItem(k, items[k]);
    stale.forEach(function(key) { localStorage.removeItem(key); });
  } catch (e) {
    out = {error: String(e)};
  }
  return allocateUTF8(JSON.stringify(out));
});
// clang-format on

nlohmann::json TakeJson(char* text) {
  // With exceptions off, unreadable text gives a discarded value, for which is_object() is false.
  nlohmann::json j = nlohmann::json::parse(text ? text : "{}", nullptr, false);
  std::free(text);
  return j;
}

}  // namespace

namespace gd::browser {

bool ReadLocalStorage(std::map<std::string, std::string, std::less<>>& values, std::string& error) {
  values.clear();
  nlohmann::json reply = TakeJson(gd_local_storage_read());
  if (!reply.is_object() || reply.contains("error") || !reply["items"].is_object()) {
    error = reply.is_object() && reply.contains("error") ? reply["error"].get<std::string>() : "no answer";
    return false;
  }
  for (auto& [key, value] : reply["items"].items())
    if (value.is_string()) values[key] = value.get<std::string>();
  return true;
}

bool WriteLocalStorage(const std::map<std::string, std::string, std::less<>>& values, std::string& error) {
  nlohmann::json items = nlohmann::json::object();
  for (auto& [key, value] : values) items[key] = value;
  // Bytes that are not valid UTF-8 become U+FFFD; the default handler would throw on them.
  std::string text = items.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  nlohmann::json reply = TakeJson(gd_local_storage_write(text.c_str()));
  if (reply.is_object() && reply.contains("error")) {
    error = reply["error"].is_string() ? reply["error"].get<std::string>() : "refused";
    return false;
  }
  return true;
}

}  // namespace gd::browser

#else

namespace gd::browser {

bool ReadLocalStorage(std::map<std::string, std::string, std::less<>>& values, std::string& error) {
  values.clear();
  error = "this build has no browser localStorage";
  return false;
}

bool WriteLocalStorage(const std::map<std::string, std::string, std::less<>>&, std::string& error) {
  error = "this build has no browser localStorage";
  return false;
}

}  // namespace gd::browser

#endif
