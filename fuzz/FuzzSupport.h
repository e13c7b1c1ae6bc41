// Shared by the fuzz targets: a scratch folder of their own, file helpers, and a check that stops the run with a
// message when an invariant breaks (libFuzzer keeps the input that did it).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/Log.h"

namespace fuzz {

// A folder for this process, in memory where the system has /dev/shm (each save fsyncs), removed when the process
// ends.
struct ScratchFolder {
  std::filesystem::path path = (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                          : std::filesystem::temp_directory_path()) /
                               ("gd-fuzz-" + std::to_string(::getpid()));
  ScratchFolder() { std::filesystem::create_directories(path); }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

inline const std::filesystem::path& Scratch() {
  static const ScratchFolder folder;
  return folder.path;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view data) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(data.data(), static_cast<std::streamsize>(data.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The log is only a bounded capture here; nothing is printed, so the fuzzer's own output stays readable.
inline void QuietLog() {
  gd::Log::SetPrintLevel(gd::LogLevel::Silent);
  gd::Log::Clear();
}

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
