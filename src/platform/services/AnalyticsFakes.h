// Test fakes of the analytics clients: they keep every call, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/services/AnalyticsClients.h"

namespace gd {

// Records event calls in a public vector instead of sending them to a sink, so a test can inspect
// or clear them directly. Nothing is checked or merged: repeated calls give repeated entries.
class FakeEventAnalytics : public EventAnalyticsClient {
 public:
  struct Event {
    std::string name;
    std::string parameter;
    AnalyticsValue value;
  };

  void LogEvent(std::string_view name, std::string_view parameterName, const AnalyticsValue& value) override {
    // The name and parameter arrive as views that may end with the call, so they are copied into
    // owned strings.
    events.push_back({std::string(name), std::string(parameterName), value});
  }

  // The events with this name, in order.
  std::vector<Event> Named(std::string_view name) const {
    // Returns copies, which stay valid when more events are logged; a name never logged gives an
    // empty vector.
    std::vector<Event> out;
    for (const Event& e : events)
      if (e.name == name) out.push_back(e);
    return out;
  }

  std::vector<Event> events;
};

class FakeProgressionAnalytics : public ProgressionAnalyticsClient {
 public:
  struct Call {
    std::string name;  // "game_start", "level_start", "level_complete", "level_fail", "level_restart"
    int level = 0;
    int attempt = 0;
    // Memberwise equality lets a test compare a call, or the whole vector, with an expected one.
    bool operator==(const Call&) const = default;
  };

  // A game start carries no level or attempt, so both are recorded as 0.
  void GameStart() override { calls.push_back({"game_start", 0, 0}); }
  void LevelStart(int level, int attempt) override { calls.push_back({"level_start", level, attempt}); }
  void LevelComplete(int level, int attempt) override { calls.push_back({"level_complete", level, attempt}); }
  void LevelFail(int level, int attempt) override { calls.push_back({"level_fail", level, attempt}); }
  void LevelRestart(int level, int attempt) override { calls.push_back({"level_restart", level, attempt}); }

  std::vector<Call> calls;
};

}  // namespace gd
