// Runs the built geardash program with a command line and returns its exit code (stdout and stderr together in
// `output`).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <string>

// `prefix` goes before the program (environment settings such as "DISPLAY=:3 "); `onLine`, if set, sees each line
// of output as it comes (a long run's progress).
inline int RunGeardash(const std::string& args, std::string* output = nullptr, const std::string& prefix = "",
                       const std::function<void(const std::string&)>& onLine = {}) {
  std::string cmd = prefix + GD_GEARDASH_EXE + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  std::string out;
  while (fgets(buf, sizeof buf, p)) {
    out += buf;
    if (onLine) onLine(buf);
  }
  int status = pclose(p);
  if (output) *output = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
