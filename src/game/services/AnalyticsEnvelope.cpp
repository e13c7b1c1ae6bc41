#include "game/services/AnalyticsEnvelope.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "game/services/PlayerSettings.h"
#include "gd_build_info.h"
#include "platform/engine/Current.h"
#include "platform/input/Input.h"
#include "platform/time/Time.h"

namespace game {

namespace {
AnalyticsContext& StoredContext() {
  static AnalyticsContext context;
  return context;
}

std::string_view BuildOs() {
#if defined(__EMSCRIPTEN__)
  return "web";
#elif defined(__ANDROID__)
  return "android";
#elif defined(__APPLE__)
  return "macos";
#elif defined(_WIN32)
  return "windows";
#elif defined(__linux__)
  return "linux";
#else
  return "unknown";
#endif
}

// Escapes a text for a JSON string (the context's texts come from the environment or the browser).
std::string Quoted(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

AnalyticsEnvelope::AnalyticsEnvelope(std::shared_ptr<gd::AnalyticsLineSink> next) : _next(std::move(next)) {}

void AnalyticsEnvelope::SetContext(AnalyticsContext context) { StoredContext() = std::move(context); }
const AnalyticsContext& AnalyticsEnvelope::Context() { return StoredContext(); }
std::string_view AnalyticsEnvelope::AppVersion() { return GD_APP_VERSION; }
std::string_view AnalyticsEnvelope::ContentVersion() { return GD_CONTENT_VERSION; }

std::string AnalyticsEnvelope::LocaleFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string text(value);
    text = text.substr(0, text.find_first_of(".@"));  // "de_DE.UTF-8" -> "de_DE"
    if (text.empty() || text == "C" || text == "POSIX") return "und";
    for (char& c : text)
      if (c == '_') c = '-';
    return text;
  }
  return "und";
}

void AnalyticsEnvelope::WriteLine(std::string_view line) {
  if (!PlayerSettings::Instance().analytics()) {
    ++_withheld;  // the player said no: not kept, not queued, not sent
    return;
  }
  if (!_next) return;
  std::size_t end = line.find_last_not_of(" \t\r\n");
  if (line.empty() || line.front() != '{' || end == std::string_view::npos || line[end] != '}') {
    _next->WriteLine(line);
    return;
  }
  const AnalyticsContext& context = Context();
  int width = 0, height = 0;
  double clientTime = 0;
  if (gd::HasCurrentEngine()) {
    width = gd::CurrentInput().screenWidth();
    height = gd::CurrentInput().screenHeight();
    clientTime = std::round(gd::CurrentTime().unscaledTime * 1000) / 1000;
  }
  std::string out(line.substr(0, end));
  bool empty = out.find_first_not_of(" \t{") == std::string::npos;
  out += empty ? "" : ",";
  out += "\"schema\":" + std::to_string(kSchemaVersion);
  out += ",\"app\":" + Quoted(AppVersion());
  out += ",\"content\":" + Quoted(ContentVersion());
  out += ",\"platform\":" + Quoted(context.platform);
  out += ",\"device\":" + Quoted(context.device);
  out += ",\"os\":" + Quoted(context.os.empty() ? BuildOs() : std::string_view(context.os));
  out += ",\"locale\":" + Quoted(context.locale.empty() ? LocaleFromEnvironment() : context.locale);
  out += ",\"screenWidth\":" + std::to_string(width) + ",\"screenHeight\":" + std::to_string(height);
  out += ",\"seq\":" + std::to_string(++_seq);
  out += ",\"clientTime\":" + nlohmann::json(clientTime).dump();
  out += std::string(",\"clock\":\"") + (context.simulatedClock ? "simulated" : "real") + "\"";
  out += ",\"source\":" + Quoted(context.source);
  out += ",\"levelNumber\":" + std::to_string(_levelNumber) + "}";
  _next->WriteLine(out);
}

}  // namespace game
