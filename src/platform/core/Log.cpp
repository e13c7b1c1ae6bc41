/*
 * Counts log lines, keeps a bounded copy of them in memory and prints the ones at or above the
 * print level. Every logging call ends in Write, which copies the text into one block allocated on
 * first use and stores a view of it. The readers and Clear work on that same shared state.
 */
#include "platform/core/Log.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace gd {
namespace {

struct LogState {
  LogState() : text(new char[Log::kMaxCapturedBytes]) { lines.reserve(Log::kMaxCapturedLines); }
  LogLevel printLevel = LogLevel::Message;
  std::vector<LogLine> lines;
  std::unique_ptr<char[]> text;  // the captured lines' texts, one after the other
  std::size_t textUsed = 0;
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
  // Silent has the value 3, one past the end of the three counters, so it must leave before the
  // indexing.
  if (level == LogLevel::Silent) return;
  LogState& s = State();
  s.counts[static_cast<std::size_t>(level)]++;
  // textUsed never exceeds the limit, so the subtraction cannot wrap. With 65000 of 65536 bytes
  // used, a 600-byte line is skipped while a later 500-byte one still fits.
  if (s.lines.size() < kMaxCapturedLines && text.size() <= kMaxCapturedBytes - s.textUsed) {
    char* kept = s.text.get() + s.textUsed;
    if (!text.empty()) std::memcpy(kept, text.data(), text.size());
    s.textUsed += text.size();
    s.lines.push_back({level, std::string_view(kept, text.size())});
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
    if (l.text.find(text) != std::string_view::npos) return true;
  return false;
}

std::size_t Log::Count(LogLevel level) {
  if (level == LogLevel::Silent) return 0;
  return State().counts[static_cast<std::size_t>(level)];
}

void Log::Clear() {
  LogState& s = State();
  s.lines.clear();
  // The block is reused from its start, so views taken from Lines before this will show the text
  // of later lines. The print level stays as it was.
  s.textUsed = 0;
  s.counts = {};
}

}  // namespace gd
