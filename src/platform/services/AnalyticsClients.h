// The analytics services the game reports to: an event-analytics client (named events with one named parameter)
// and the publisher's progression client (game start; level start, complete, fail and restart with the level number
// and the attempt), plus the publisher's debug overlay.
//
// On the desktop and the web no service sits behind them: the JSON-lines clients append one line per call to a file
// in the data folder ("analytics.jsonl"), so a run can be read back. Both clients may share one file. Every line is
// one JSON object:
//   {"time":"2026-05-01T12:03:07.250Z","client":"events","name":"start_level","parameter":"level_started_by_session",
//    "value":1,"type":"int"}
//   {"time":"2026-05-01T12:03:07.250Z","client":"progression","name":"level_start","level":1,"attempt":0}
// "type" is "int", "double" or "string"; a progression game start has no level or attempt. The time is UTC.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gd {

// A parameter value: a 32-bit integer, a double or a string.
using AnalyticsValue = std::variant<int, double, std::string>;
// "int", "double" or "string".
std::string_view AnalyticsValueType(const AnalyticsValue& value);

class EventAnalyticsClient {
 public:
  virtual ~EventAnalyticsClient() = default;
  virtual void LogEvent(std::string_view name, std::string_view parameterName, const AnalyticsValue& value) = 0;
};

class ProgressionAnalyticsClient {
 public:
  virtual ~ProgressionAnalyticsClient() = default;
  virtual void GameStart() = 0;
  virtual void LevelStart(int level, int attempt) = 0;
  virtual void LevelComplete(int level, int attempt) = 0;
  virtual void LevelFail(int level, int attempt) = 0;
  virtual void LevelRestart(int level, int attempt) = 0;
};

// The publisher's on-screen debug overlay. There is none on our platforms, so hiding it only remembers the call.
class AnalyticsDebugOverlay {
 public:
  void Hide() { _hidden = true; }
  bool hidden() const { return _hidden; }

 private:
  bool _hidden = false;
};

// Where the clients' lines go: the JSON-lines file, the delivery queue, or both.
class AnalyticsLineSink {
 public:
  virtual ~AnalyticsLineSink() = default;
  virtual void WriteLine(std::string_view line) = 0;
};

// Hands each line to every sink, in order (the delivery queue first: a kill between the two writes then leaves the
// event still to be delivered, and only the local file short of it).
class AnalyticsLineFanOut : public AnalyticsLineSink {
 public:
  explicit AnalyticsLineFanOut(std::vector<std::shared_ptr<AnalyticsLineSink>> sinks) : _sinks(std::move(sinks)) {}
  void WriteLine(std::string_view line) override {
    for (const auto& sink : _sinks)
      if (sink) sink->WriteLine(line);
  }

 private:
  std::vector<std::shared_ptr<AnalyticsLineSink>> _sinks;
};

// Appends lines to one file, opened on the first line (its folder is created when missing) and flushed after each
// line, so a crash loses nothing written before it. It is never written through a link, nor if it is not a
// regular file. A file that cannot be opened or written is reported once, as a
// warning naming the path, and later lines are dropped (counted in dropped()).
class JsonLinesFile : public AnalyticsLineSink {
 public:
  explicit JsonLinesFile(std::filesystem::path path);
  ~JsonLinesFile() override;
  JsonLinesFile(const JsonLinesFile&) = delete;
  JsonLinesFile& operator=(const JsonLinesFile&) = delete;

  void WriteLine(std::string_view line) override;

  const std::filesystem::path& path() const { return _path; }
  std::uint64_t written() const { return _written; }
  std::uint64_t dropped() const { return _dropped; }

 private:
  std::filesystem::path _path;
  int _fd = -1;
  bool _failed = false;
  std::string _text;  // the line and its newline, kept so a line written during play takes nothing from the heap
  std::uint64_t _written = 0;
  std::uint64_t _dropped = 0;
};

// "YYYY-MM-DDTHH:MM:SS.mmmZ" of the system clock; the clients' default time stamp.
std::string AnalyticsTimestampNow();
using AnalyticsClock = std::function<std::string()>;

class JsonLinesEventAnalytics : public EventAnalyticsClient {
 public:
  explicit JsonLinesEventAnalytics(std::shared_ptr<AnalyticsLineSink> file, AnalyticsClock clock = AnalyticsTimestampNow);
  void LogEvent(std::string_view name, std::string_view parameterName, const AnalyticsValue& value) override;

 private:
  std::shared_ptr<AnalyticsLineSink> _file;
  AnalyticsClock _clock;
  std::string _line;  // kept: a line written during play (a nitrous, a finish) takes nothing from the heap
};

class JsonLinesProgressionAnalytics : public ProgressionAnalyticsClient {
 public:
  explicit JsonLinesProgressionAnalytics(std::shared_ptr<AnalyticsLineSink> file,
                                         AnalyticsClock clock = AnalyticsTimestampNow);
  void GameStart() override;
  void LevelStart(int level, int attempt) override { Write("level_start", level, attempt); }
  void LevelComplete(int level, int attempt) override { Write("level_complete", level, attempt); }
  void LevelFail(int level, int attempt) override { Write("level_fail", level, attempt); }
  void LevelRestart(int level, int attempt) override { Write("level_restart", level, attempt); }

 private:
  void Write(std::string_view name, int level, int attempt);

  std::shared_ptr<AnalyticsLineSink> _file;
  AnalyticsClock _clock;
  std::string _line;
};

}  // namespace gd
