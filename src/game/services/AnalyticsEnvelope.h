// The envelope every analytics line carries, so an operator can segment the events: which build and content
// produced it, on what kind of device, for whom (a player, the bot, a test), in what order. The clients' own members
// (the event names and parameters) stay exactly as they are; the envelope's members follow them:
//
//   {"time":"...","client":"events","name":"start_level","parameter":"level_started_by_session","value":1,
//    "type":"int","schema":2,"app":"v1.4-12-g3f2a9c1","content":"5c1e0a9b2d47","platform":"browser",
//    "device":"phone","os":"android","locale":"de-DE","screenWidth":1170,"screenHeight":2532,"seq":17,
//    "clientTime":12.48,"clock":"real","source":"player","levelNumber":3}
//
// docs/analytics.md has each member and the schema's changelog. The envelope also holds the player's consent: while
// the analytics switch is off, lines go nowhere (not to the file, not to the delivery queue).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/services/AnalyticsClients.h"

namespace game {

// What the host knows about where the game runs; set once at start-up, before the first line.
struct AnalyticsContext {
  std::string platform = "desktop";  // "desktop", "browser" or "headless"
  std::string device = "desktop";    // "phone", "tablet", "desktop" or "headless"
  std::string os;                    // "linux", "windows", "macos", "android", "ios", ...; empty: the build's own
  std::string locale;                // BCP 47 ("en-US"); empty: from the environment, else "und"
  std::string source = "player";     // "player", "bot" or "test"
  bool simulatedClock = false;       // the calendar is simulated (a headless run): its dates are not real ones
};

class AnalyticsEnvelope : public gd::AnalyticsLineSink {
 public:
  // Raised when a member is added, renamed or changes meaning (docs/analytics.md, "Changelog").
  static constexpr int kSchemaVersion = 2;

  explicit AnalyticsEnvelope(std::shared_ptr<gd::AnalyticsLineSink> next);

  // Adds the envelope to a line of one JSON object and hands it on; drops it while consent is off. A line that is
  // not an object is handed on unchanged (the queue refuses it with a warning).
  void WriteLine(std::string_view line) override;

  // The level being played, as players count them (1 first); the analytics manager sets it at each level start.
  void SetLevelNumber(int number) { _levelNumber = number; }
  std::uint64_t written() const { return _seq; }
  std::uint64_t withheld() const { return _withheld; }

  static void SetContext(AnalyticsContext context);
  static const AnalyticsContext& Context();
  static std::string_view AppVersion();
  static std::string_view ContentVersion();
  // "en-US" from LC_ALL / LC_MESSAGES / LANG ("en_US.UTF-8"); "und" when none says.
  static std::string LocaleFromEnvironment();

 private:
  std::shared_ptr<gd::AnalyticsLineSink> _next;
  // The members that stay while the context does, made once per context; the line is written into a kept text,
  // so a line takes nothing from the heap once the text has grown.
  std::string _fixedHead, _fixedTail, _out;
  std::uint64_t _fixedFor = 0;
  std::uint64_t _seq = 0;  // lines of this run, from 1: sorts numerically, unlike the queue's text ids
  std::uint64_t _withheld = 0;
  int _levelNumber = 1;
};

}  // namespace game
