/*
 * Turns a count of finished work into a progress line with rate and time left, and limits how
 * often it is printed. Update decides whether a line is due, by elapsed time on a terminal and by
 * tenths of the total elsewhere; Print then measures the time since construction and writes what
 * Format makes.
 */
#include "app/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace app {

ProgressLine::ProgressLine(std::string who, std::string unit, long long total, std::FILE* out)
    : ProgressLine(std::move(who), std::move(unit), total, out, ::isatty(::fileno(out)) == 1) {}

// A total of at least 1 keeps the division in Update from dividing by zero.
ProgressLine::ProgressLine(std::string who, std::string unit, long long total, std::FILE* out, bool terminal)
    : _who(std::move(who)), _unit(std::move(unit)), _total(std::max(total, 1LL)), _out(out), _terminal(terminal) {}

std::string ProgressLine::Format(const std::string& who, const std::string& unit, long long done, long long total,
                                 double seconds) {
  char line[200];
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  std::string left = "time left unknown";
  if (done >= total) {
    left = "done";
  } else if (rate > 0) {
    // With 200 of 2000 done in 20 seconds the rate is 10, so 1800 / 10 = 180 gives "3m00s left".
    // From an hour up the seconds are dropped: 3725 gives "1h02m left".
    const long long s = std::llround(static_cast<double>(total - done) / rate);
    char buf[48];
    if (s >= 3600)
      std::snprintf(buf, sizeof buf, "%lldh%02lldm left", s / 3600, s / 60 % 60);
    else
      std::snprintf(buf, sizeof buf, "%lldm%02llds left", s / 60, s % 60);
    left = buf;
  }
  std::snprintf(line, sizeof line, "%s: %lld/%lld %s, %.1f a second, %s", who.c_str(), done, total, unit.c_str(),
                rate, left.c_str());
  return line;
}

void ProgressLine::Print(long long done, bool newline) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
  std::string text = Format(_who, _unit, done, _total, seconds);
  if (_terminal) {
    // The carriage return goes back to the line's start, and the escape sequence erases what a
    // longer earlier text left behind.
    std::fprintf(_out, "\r%s\033[K%s", text.c_str(), newline ? "\n" : "");
    _drawn = !newline;
  } else {
    std::fprintf(_out, "%s\n", text.c_str());
  }
  std::fflush(_out);
}

void ProgressLine::Update(long long done) {
  done = std::clamp(done, 0LL, _total);
  if (_terminal) {
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    // The first draw and the final one skip the quarter-second limit, so the line appears at once
    // and its end is never dropped.
    if (done < _total && _lastDraw >= 0 && now - _lastDraw < 0.25) return;
    _lastDraw = now;
    Print(done, done >= _total);
    return;
  }
  // Whole-number division: 199 of 2000 is still step 0 and prints nothing, 200 is step 1. A jump
  // over several steps prints one line.
  const int tenth = static_cast<int>(done * 10 / _total);
  if (tenth <= _lastTenth) return;
  _lastTenth = tenth;
  Print(done, true);
}

// Needed when work stops short of the total; reaching it has already ended the line, and then this
// does nothing.
void ProgressLine::Finish() {
  if (_terminal && _drawn) {
    std::fputc('\n', _out);
    std::fflush(_out);
    _drawn = false;
  }
}

}  // namespace app
