/*
 * Points file descriptor 2 at a temporary file, then restores it and returns what the file
 * collected. A non-null _file marks a capture in progress, so a second Finish, or the destructor
 * after one, does nothing.
 */
#include "platform/core/StderrCapture.h"

#include <unistd.h>

namespace gd {

StderrCapture::StderrCapture() {
#ifndef __EMSCRIPTEN__  // the page's stderr is the console: nothing to keep quiet there
  std::fflush(stderr);
  _file = std::tmpfile();  // a file, not a pipe: a chatty library cannot fill it and block
  if (!_file) return;
  _saved = ::dup(2);
  if (_saved < 0 || ::dup2(::fileno(_file), 2) < 0) {
    if (_saved >= 0) ::close(_saved);
    _saved = -1;
    std::fclose(_file);
    _file = nullptr;
  }
#endif
}

StderrCapture::~StderrCapture() { (void)Finish(); }

std::string StderrCapture::Finish() {
  if (!_file) return {};
  // This must come before the descriptor is switched back, or text still buffered would reach the
  // real stderr instead of the file.
  std::fflush(stderr);
  ::dup2(_saved, 2);
  ::close(_saved);
  _saved = -1;
  std::string text;
  std::rewind(_file);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, _file)) > 0;) text.append(buf, n);
  std::fclose(_file);
  _file = nullptr;
  return text;
}

// Empty lines are neither counted nor taken as the first: "\na\nb\n" gives "2 lines, the first:
// a".
std::string StderrCapture::Summary(const std::string& text) {
  std::size_t lines = 0;
  std::string first;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      if (lines++ == 0) first = text.substr(start, end - start);
    }
    start = end + 1;
  }
  if (lines == 0) return {};
  if (first.size() > 200) first = first.substr(0, 200) + "...";
  return std::to_string(lines) + (lines == 1 ? " line" : " lines") + ", the first: " + first;
}

}  // namespace gd
