#include "platform/core/Log.h"

#include <array>
#include <cstdio>
#include <string>

namespace gd {
namespace {

constexpr std::size_t kMaxCapturedLines = 10000;

struct LogState {
  LogLevel printLevel = LogLevel::Message;
  std::vector<LogLine> lines;
  // The texts of cleared lines, reused for the next ones: a run that clears its capture each level writes its
  // warnings without taking from the heap once a level has had as many.
  std::vector<std::string> spare;
  std::array<std::size_t, 3> counts{};
};

LogState& State() {
  static LogState state;
  return state;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    default: return "";
  }
}

}  // namespace

void Log::Message(std::string_view text) { Write(LogLevel::Message, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  if (level == LogLevel::Silent) return;
  LogState& s = State();
  s.counts[static_cast<std::size_t>(level)]++;
  if (s.lines.size() < kMaxCapturedLines) {
    std::string kept;
    if (!s.spare.empty()) {
      kept = std::move(s.spare.back());
      s.spare.pop_back();
    }
    kept.assign(text);
    s.lines.push_back({level, std::move(kept)});
  }
  if (level >= s.printLevel) {
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
  }
}

void Log::SetPrintLevel(LogLevel level) { State().printLevel = level; }
LogLevel Log::PrintLevel() { return State().printLevel; }

bool Log::ParseLevel(std::string_view name, LogLevel& out) {
  if (name == "message") out = LogLevel::Message;
  else if (name == "warning") out = LogLevel::Warning;
  else if (name == "error") out = LogLevel::Error;
  else if (name == "silent") out = LogLevel::Silent;
  else return false;
  return true;
}

const std::vector<LogLine>& Log::Lines() { return State().lines; }

bool Log::Contains(std::string_view text) {
  for (const LogLine& l : State().lines)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

std::size_t Log::Count(LogLevel level) {
  if (level == LogLevel::Silent) return 0;
  return State().counts[static_cast<std::size_t>(level)];
}

void Log::Clear() {
  LogState& s = State();
  for (LogLine& line : s.lines) s.spare.push_back(std::move(line.text));
  s.lines.clear();
  s.counts = {};
}

}  // namespace gd
