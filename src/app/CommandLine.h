// The geardash command line: options, parsing and the usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace app {

struct AppOptions {
  bool headless = false;
  bool help = false;
  std::uint64_t seed = 1;
  std::string dataDir;  // empty: the user's XDG data home
  std::string assets;   // empty: the assets folder the game was built with
  double seconds = -1;  // headless run length; negative: the default
  std::string script;   // scripted input file
  gd::LogLevel logLevel = gd::LogLevel::Message;
  int level = -1;         // 0 or more: start at this level index
  std::string dumpLevel;  // headless: write the first generated level's layout here as JSON, then exit
  bool checkContent = false;
};

// Parses argv[1..]. On a bad flag or value returns false with `error` naming it.
bool ParseCommandLine(const std::vector<std::string>& args, AppOptions& out, std::string& error);
std::string Usage();

// The data folder: the option, else $XDG_DATA_HOME/geardash, else ~/.local/share/geardash.
std::string ResolveDataDir(const AppOptions& options);
// The content folder: the option, else the assets folder of the source tree the game was built from.
std::string ResolveAssetsDir(const AppOptions& options);

}  // namespace app
