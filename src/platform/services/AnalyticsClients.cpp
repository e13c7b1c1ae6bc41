#include "platform/services/AnalyticsClients.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <system_error>

#include "platform/core/Calendar.h"
#include "platform/core/Log.h"
#include "platform/services/JsonText.h"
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
  std::string quoted;
  json_text::AppendTimestampNow(quoted);
  return quoted.substr(1, quoted.size() - 2);
}

namespace {
// The line's first member, "time": the system clock's now is written in place; another clock (a test's) is asked.
void AppendTime(std::string& line, const AnalyticsClock& clock) {
  line += "{\"time\":";
  using Plain = std::string (*)();
  const Plain* plain = clock.target<Plain>();
  if (!clock || (plain && *plain == &AnalyticsTimestampNow))
    json_text::AppendTimestampNow(line);
  else
    json_text::AppendString(line, clock());
}

// JSON has no infinities or NaN: such a double is written as null rather than breaking the line.
void AppendValue(std::string& line, const AnalyticsValue& value) {
  if (const int* i = std::get_if<int>(&value))
    json_text::AppendInt(line, *i);
  else if (const double* d = std::get_if<double>(&value))
    json_text::AppendDouble(line, *d);
  else
    json_text::AppendString(line, std::get<std::string>(value));
}
}  // namespace

// The lines are written by hand, member by member in the library's order and form (what the collector and the
// operators' queries read must not change with the writer); invalid UTF-8 is mended, never thrown on.
JsonLinesEventAnalytics::JsonLinesEventAnalytics(std::shared_ptr<AnalyticsLineSink> file, AnalyticsClock clock)
    : _file(std::move(file)), _clock(std::move(clock)) {}

void JsonLinesEventAnalytics::LogEvent(std::string_view name, std::string_view parameterName,
                                       const AnalyticsValue& value) {
  if (!_file) return;
  _line.clear();
  AppendTime(_line, _clock);
  _line += ",\"client\":\"events\",\"name\":";
  json_text::AppendString(_line, name);
  _line += ",\"parameter\":";
  json_text::AppendString(_line, parameterName);
  _line += ",\"value\":";
  AppendValue(_line, value);
  _line += ",\"type\":";
  json_text::AppendString(_line, AnalyticsValueType(value));
  _line += '}';
  _file->WriteLine(_line);
}

JsonLinesProgressionAnalytics::JsonLinesProgressionAnalytics(std::shared_ptr<AnalyticsLineSink> file, AnalyticsClock clock)
    : _file(std::move(file)), _clock(std::move(clock)) {}

void JsonLinesProgressionAnalytics::GameStart() {
  if (!_file) return;
  _line.clear();
  AppendTime(_line, _clock);
  _line += ",\"client\":\"progression\",\"name\":\"game_start\"}";
  _file->WriteLine(_line);
}

void JsonLinesProgressionAnalytics::Write(std::string_view name, int level, int attempt) {
  if (!_file) return;
  _line.clear();
  AppendTime(_line, _clock);
  _line += ",\"client\":\"progression\",\"name\":";
  json_text::AppendString(_line, name);
  _line += ",\"level\":";
  json_text::AppendInt(_line, level);
  _line += ",\"attempt\":";
  json_text::AppendInt(_line, attempt);
  _line += '}';
  _file->WriteLine(_line);
}

}  // namespace gd
