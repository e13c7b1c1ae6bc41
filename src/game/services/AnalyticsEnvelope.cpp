/*
 * Adds a shared set of members to each JSON object line on its way to the next sink, or holds the
 * line back while the player's analytics switch is off. The context is one process-wide value that
 * every envelope reads, and a generation counter tells each envelope when its prebuilt text is out
 * of date. Sequence number, level number and text buffers belong to the single envelope.
 */
#include "game/services/AnalyticsEnvelope.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/services/JsonText.h"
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
// Bumped by each SetContext, so envelopes remake their fixed members.
std::uint64_t g_contextGeneration = 1;

// The order of the tests matters: Android toolchains define __linux__ as well, so __ANDROID__ has
// to be tested first.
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
  // The dump brings its own surrounding quotes. With the replace handler, invalid UTF-8 becomes
  // the replacement character, where the default handler would throw.
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

AnalyticsEnvelope::AnalyticsEnvelope(std::shared_ptr<gd::AnalyticsLineSink> next) : _next(std::move(next)) {}

void AnalyticsEnvelope::SetContext(AnalyticsContext context) {
  StoredContext() = std::move(context);
  ++g_contextGeneration;
}
const AnalyticsContext& AnalyticsEnvelope::Context() { return StoredContext(); }
std::string_view AnalyticsEnvelope::AppVersion() { return GD_APP_VERSION; }
std::string_view AnalyticsEnvelope::ContentVersion() { return GD_CONTENT_VERSION; }

std::string AnalyticsEnvelope::LocaleFromEnvironment() {
  // The first variable that is set and not empty decides alone: LC_ALL=C gives "und" even if LANG
  // names a language.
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
  // The emptiness test must come first, since front() needs a character. Lines passed on here use
  // up no sequence number.
  if (line.empty() || line.front() != '{' || end == std::string_view::npos || line[end] != '}') {
    _next->WriteLine(line);
    return;
  }
  const AnalyticsContext& context = Context();
  int width = 0, height = 0;
  double clientTime = 0;
  // Without a current engine, the screen size and client time go out as 0.
  if (gd::HasCurrentEngine()) {
    width = gd::CurrentInput().screenWidth();
    height = gd::CurrentInput().screenHeight();
    clientTime = std::round(gd::CurrentTime().unscaledTime * 1000) / 1000;
  }
  // _fixedFor starts at 0 and the generation at 1, so the first enveloped line always builds these
  // texts.
  if (_fixedFor != g_contextGeneration) {
    _fixedFor = g_contextGeneration;
    _fixedHead = "\"schema\":" + std::to_string(kSchemaVersion);
    _fixedHead += ",\"app\":" + Quoted(AppVersion());
    _fixedHead += ",\"content\":" + Quoted(ContentVersion());
    _fixedHead += ",\"platform\":" + Quoted(context.platform);
    _fixedHead += ",\"device\":" + Quoted(context.device);
    _fixedHead += ",\"os\":" + Quoted(context.os.empty() ? BuildOs() : std::string_view(context.os));
    _fixedHead += ",\"locale\":" + Quoted(context.locale.empty() ? LocaleFromEnvironment() : context.locale);
    _fixedTail = std::string(",\"clock\":\"") + (context.simulatedClock ? "simulated" : "real") + "\"";
    _fixedTail += ",\"source\":" + Quoted(context.source);
  }
  std::string& out = _out;
  // Copies the line without its closing brace, which is put back after the added members.
  out.assign(line.substr(0, end));
  // For "{}" only "{" is left here, so no comma is added; "{"a":1}" leaves "{"a":1" and needs one.
  const bool empty = out.find_first_not_of(" \t{") == std::string::npos;
  if (!empty) out += ',';
  out += _fixedHead;
  out += ",\"screenWidth\":";
  gd::json_text::AppendInt(out, width);
  out += ",\"screenHeight\":";
  gd::json_text::AppendInt(out, height);
  out += ",\"seq\":";
  gd::json_text::AppendInt(out, static_cast<std::int64_t>(++_seq));
  out += ",\"clientTime\":";
  gd::json_text::AppendDouble(out, clientTime);
  out += _fixedTail;
  out += ",\"levelNumber\":";
  gd::json_text::AppendInt(out, _levelNumber);
  out += '}';
  _next->WriteLine(out);
}

}  // namespace game
