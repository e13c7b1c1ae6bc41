// Runs the geardash program headless with the bot into a fresh data folder and reads back what it wrote: the
// summary, the saved record and the analytics lines.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/RunGeardash.h"

namespace game::e2e {

struct BotRun {
  int exitCode = -1;
  std::string output;
  std::string summaryText, prefsText, analyticsText;
  nlohmann::json summary;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// `record`: the stored player record to start from (JSON text under "player_data"); empty: a first start.
inline BotRun RunBot(const std::string& flags, const std::string& record = "",
                     const std::function<void(const std::string&)>& onLine = {}) {
  std::string pattern = (std::filesystem::temp_directory_path() / "gd-bot-XXXXXX").string();
  BotRun run;
  if (!mkdtemp(pattern.data())) return run;
  const std::filesystem::path dir = pattern;
  if (!record.empty()) std::ofstream(dir / "prefs.json") << nlohmann::json{{"player_data", record}}.dump();
  run.exitCode = RunGeardash("--headless --bot --log-level error --data-dir " + dir.string() + " --summary " +
                                 (dir / "summary.json").string() + " " + flags,
                             &run.output, "", onLine);
  run.summaryText = ReadFile(dir / "summary.json");
  run.prefsText = ReadFile(dir / "prefs.json");
  run.analyticsText = ReadFile(dir / "analytics.jsonl");
  run.summary = nlohmann::json::parse(run.summaryText, nullptr, false);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return run;
}

// A record past the tutorial, with the render quality already measured.
inline const char* kSeasonedRecord = R"({"tutorialCompleted":true,"isPerformanceMeasured":true})";

}  // namespace game::e2e
