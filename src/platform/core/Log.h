// The engine's log: three levels to stderr, and an in-memory capture that tests read line by line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gd {

enum class LogLevel { Message = 0, Warning = 1, Error = 2, Silent = 3 };

struct LogLine {
  LogLevel level;
  std::string_view text;  // held by the capture until the next Clear
};

class Log {
 public:
  static void Message(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Lines below this level are not printed to stderr (they are still captured).
  static void SetPrintLevel(LogLevel level);
  static LogLevel PrintLevel();
  // Parses "message", "warning", "error" or "silent"; false when the name is unknown.
  static bool ParseLevel(std::string_view name, LogLevel& out);

  // The capture keeps every line since the last Clear, up to kMaxCapturedLines lines and kMaxCapturedBytes of
  // text (later lines are printed and counted, not kept). Its room is made once, when the log is first used, so
  // that a line written in play never reaches the heap and a long run cannot grow without limit.
  static constexpr std::size_t kMaxCapturedLines = 1024, kMaxCapturedBytes = 64 * 1024;
  static const std::vector<LogLine>& Lines();
  static bool Contains(std::string_view text);
  static std::size_t Count(LogLevel level);
  static void Clear();
};

}  // namespace gd
