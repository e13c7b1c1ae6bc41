#include "platform/services/AnalyticsClients.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/Calendar.h"
#include "platform/core/Log.h"
#include "platform/storage/JsonFile.h"

namespace gd {

std::string_view AnalyticsValueType(const AnalyticsValue& value) {
  switch (value.index()) {
    case 0:
      return "int";
    case 1:
      return "double";
    default:
      return "string";
  }
}

// [SECTION] the file

namespace {
// True for an empty file too: there is nothing to end.
bool EndsWithNewline(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size <= 0) return true;
  char last = '\n';
  return ::pread(fd, &last, 1, st.st_size - 1) != 1 || last == '\n';
}
}  // namespace

JsonLinesFile::JsonLinesFile(std::filesystem::path path) : _path(std::move(path)) {}

JsonLinesFile::~JsonLinesFile() {
  if (_fd >= 0) ::close(_fd);
}

void JsonLinesFile::WriteLine(std::string_view line) {
  if (_failed) {
    ++_dropped;
    return;
  }
  std::string why;
  if (_fd < 0) {
    std::error_code ec;
    if (_path.has_parent_path()) std::filesystem::create_directories(_path.parent_path(), ec);
    _fd = OpenForAppend(_path, why);
    // A run that ended mid-line (a full disk, a kill) left a torn last line: end it, so the first event of this
    // run is a line of its own instead of being glued onto it.
    if (_fd >= 0 && !EndsWithNewline(_fd) && !WriteAll(_fd, "\n"))
      why = std::string("cannot be written: ") + std::strerror(errno);
  }
  _text.assign(line);
  _text += '\n';
  if (_fd < 0 || !why.empty() || !WriteAll(_fd, _text)) {
    _failed = true;
    ++_dropped;
    Log::Warning("Analytics: cannot write " + _path.string() + (why.empty() ? std::string() : " (it " + why + ")") +
                 "; analytics of this run are not kept");
    return;
  }
  ++_written;
}

// [SECTION] the clients

std::string AnalyticsTimestampNow() {
  using namespace std::chrono;
  system_clock::time_point now = gd::calendar::Now();
  std::time_t seconds = system_clock::to_time_t(now);
  long long ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms);
  return text;
}

namespace {
// JSON has no infinities or NaN: such a double is written as null rather than breaking the line.
nlohmann::ordered_json ValueJson(const AnalyticsValue& value) {
  if (const int* i = std::get_if<int>(&value)) return *i;
  if (const double* d = std::get_if<double>(&value)) return std::isfinite(*d) ? nlohmann::ordered_json(*d) : nullptr;
  return std::get<std::string>(value);
}
}  // namespace

JsonLinesEventAnalytics::JsonLinesEventAnalytics(std::shared_ptr<AnalyticsLineSink> file, AnalyticsClock clock)
    : _file(std::move(file)), _clock(std::move(clock)) {}

void JsonLinesEventAnalytics::LogEvent(std::string_view name, std::string_view parameterName,
                                       const AnalyticsValue& value) {
  if (!_file) return;
  nlohmann::ordered_json line;
  line["time"] = _clock ? _clock() : AnalyticsTimestampNow();
  line["client"] = "events";
  line["name"] = name;
  line["parameter"] = parameterName;
  line["value"] = ValueJson(value);
  line["type"] = AnalyticsValueType(value);
  // Replaces invalid UTF-8 instead of throwing: an odd name must not take the game down.
  _file->WriteLine(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

JsonLinesProgressionAnalytics::JsonLinesProgressionAnalytics(std::shared_ptr<AnalyticsLineSink> file, AnalyticsClock clock)
    : _file(std::move(file)), _clock(std::move(clock)) {}

void JsonLinesProgressionAnalytics::GameStart() {
  if (!_file) return;
  nlohmann::ordered_json line;
  line["time"] = _clock ? _clock() : AnalyticsTimestampNow();
  line["client"] = "progression";
  line["name"] = "game_start";
  _file->WriteLine(line.dump());
}

void JsonLinesProgressionAnalytics::Write(std::string_view name, int level, int attempt) {
  if (!_file) return;
  nlohmann::ordered_json line;
  line["time"] = _clock ? _clock() : AnalyticsTimestampNow();
  line["client"] = "progression";
  line["name"] = name;
  line["level"] = level;
  line["attempt"] = attempt;
  _file->WriteLine(line.dump());
}

}  // namespace gd
