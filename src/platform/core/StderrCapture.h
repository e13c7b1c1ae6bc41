// Catches what C libraries write to the process's stderr (file descriptor 2) while it is held, so that a library's
// chatter (ALSA's "cannot find card" lines on a machine without sound) can be summarised in one log line instead.
// Everything written to fd 2 by any thread in that time is caught, so hold it only around the library call.
//
//   gd::StderrCapture capture;
//   ALCdevice* device = alcOpenDevice(nullptr);
//   std::string said = capture.Finish();  // stderr is back
#pragma once

#include <cstdio>
#include <string>

namespace gd {

class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();  // gives stderr back if Finish was not called
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Gives stderr back and returns what was written meanwhile ("" where nothing could be caught).
  std::string Finish();

  // One line for the log: "N lines, the first: <first line>" ("" for no text), the first line cut at 200 bytes.
  static std::string Summary(const std::string& text);

 private:
  int _saved = -1;              // the original fd 2
  std::FILE* _file = nullptr;   // where fd 2 points meanwhile
};

}  // namespace gd
