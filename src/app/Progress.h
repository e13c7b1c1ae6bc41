// A progress line for long work on stderr: "<what>: 200/2000 levels, 9.6 a second, 3m07s left". On a terminal it is
// redrawn in place (at most four times a second); elsewhere (a pipe, a log file, CI) it is one line each 10 %, so
// logs stay short.
//
//   ProgressLine progress("geardash", "levels", 2000);
//   progress.Update(done);   // after each level
//   progress.Finish();       // ends the terminal's line
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace app {

class ProgressLine {
 public:
  ProgressLine(std::string who, std::string unit, long long total, std::FILE* out = stderr);
  ProgressLine(std::string who, std::string unit, long long total, std::FILE* out, bool terminal);
  void Update(long long done);
  void Finish();

  // The text of one line, without its end: done/total, the rate and the time left (from `seconds` spent so far).
  static std::string Format(const std::string& who, const std::string& unit, long long done, long long total,
                            double seconds);

 private:
  void Print(long long done, bool newline);

  std::string _who, _unit;
  long long _total;
  std::FILE* _out;
  bool _terminal;
  int _lastTenth = 0;            // the last 10 % step printed (not on a terminal)
  double _lastDraw = -1;         // seconds of the last redraw (on a terminal)
  bool _drawn = false;           // the terminal's line is open
  std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
};

}  // namespace app
