// A virtual X display (Xvfb with Mesa's software renderer) for one test, and helpers for the tests that draw.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace gd::test {

inline bool OnPath(const char* program) {
  std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// A virtual display for one test; `display` is empty when Xvfb could not start. Xvfbs started side by side by
// parallel tests can race for the same display number, and the loser may name it before it dies: a server that
// is gone a moment after naming its display is started again.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    for (int attempt = 0; attempt < 5 && display.empty(); ++attempt) Start();
  }
  ~VirtualDisplay() {
    if (_pid > 0) {
      kill(_pid, SIGTERM);
      waitpid(_pid, nullptr, 0);
    }
  }
  std::string display;

 private:
  void Start() {
    int fds[2];
    if (pipe(fds) != 0) return;
    _pid = fork();
    if (_pid == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);  // Xvfb writes the display number once it is ready
    close(fds[0]);
    if (n <= 0) {
      kill(_pid, SIGTERM);
      waitpid(_pid, nullptr, 0);
      _pid = -1;
      return;
    }
    for (int i = 0; i < 20; ++i) {  // still serving 200 ms later?
      if (waitpid(_pid, nullptr, WNOHANG) == _pid) {
        _pid = -1;
        return;
      }
      usleep(10000);
    }
    display = ":" + std::string(buf, static_cast<std::size_t>(n - (buf[n - 1] == '\n')));
  }

  pid_t _pid = -1;
};

}  // namespace gd::test
