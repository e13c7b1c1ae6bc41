// The geardash command line: options, parsing and the usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/DocumentRemoteSettingsClient.h"
#include "platform/time/FrameTimes.h"

namespace app {

struct AppOptions {
  bool headless = false;
  bool help = false;
  bool version = false;
  bool progress = false;  // --progress: a progress line on stderr for --levels
  std::uint64_t seed = 1;
  std::string dataDir;  // empty: the user's XDG data home
  std::string assets;   // empty: the assets folder the game was built with
  double seconds = -1;  // headless run length; negative: the default
  std::string script;   // scripted input file
  gd::LogLevel logLevel = gd::LogLevel::Message;
  int level = -1;         // 0 or more: start at this level index
  std::string dumpLevel;  // headless: write the first generated level's layout here as JSON, then exit
  bool checkContent = false;
  std::string remoteSettings;  // the remote-settings source (URL or file); empty: the data folder's settings file
  std::string analytics;  // the analytics collector's http(s) URL; empty: the data folder's "analytics.json", if any
  std::string analyticsSource;  // "player", "bot" or "test" on every analytics line; empty: "bot" with --bot
  // Window and screenshots.
  std::string screenshot;  // write the frame at game time `at` to this PNG file, then exit
  double at = 0;           // seconds of game time for --screenshot and --bench-frames
  int quality = -1;        // 0 or more: force this render-quality level
  int windowWidth = 540;
  int windowHeight = 960;
  int benchFrames = 0;       // above 0: from game time `at`, draw this many frames, report frames per second and exit
  bool devOverlays = false;  // show the frame rate, test speedometer and level and memory readout
  // Autoplay and run summaries (headless).
  bool bot = false;       // the autoplay bot plays
  float botSkill = 1;     // 0 (late and careless) to 1
  int levels = 0;         // above 0: stop once this many levels have been played (won or lost)
  int untilLevel = -1;    // 0 or more: stop once the player record's level index reaches it
  std::string summary;    // write the run's summary here as JSON at the end ("-": stdout)
  bool wallTime = false;  // add the wall-clock seconds to the summary (they differ from run to run)
  // Recorded plays (docs/input.md).
  std::string record;  // window: record the play into this file
  std::string replay;  // headless: play this recording back
  // Headless runs (bot, summary, screenshots): how long each frame lasts, from --fps or --frame-times (60 fps by
  // default). Input scripts keep their times in seconds whatever the frames are.
  gd::FrameTimes frames{};
  double fps = 0;          // --fps as given; 0: not given
  std::string frameTimes;  // --frame-times as given
};

// Parses argv[1..]. On a bad flag or value returns false with `error` naming it.
bool ParseCommandLine(const std::vector<std::string>& args, AppOptions& out, std::string& error);
std::string Usage();
std::string VersionText();  // "geardash <version>\n", for --version

// The data folder: the option, else $XDG_DATA_HOME/geardash, else ~/.local/share/geardash.
std::string ResolveDataDir(const AppOptions& options);
// The remote-settings source: the option, else "source" of "<data>/remote-settings.json", else the shipped document
// (DefaultRemoteSettings). A malformed settings file gives none, with `error` naming the file and field.
gd::RemoteSettingsSource ResolveRemoteSettings(const AppOptions& options, std::string& error);
// The settings document shipped beside the content: "<content folder>/settings.json" (no overrides).
std::string DefaultRemoteSettings(const AppOptions& options);
// Resolves the source and hands it to gd::Services for the game's remote-settings client; a malformed settings
// file is logged as an error and the game goes on without the service.
void ConfigureRemoteSettings(const AppOptions& options);
// The analytics collector: the option, else "url" of "<data>/analytics.json", else none (events go to the file
// only). A bad URL or a malformed file is logged as an error and the game goes on without delivery.
void ConfigureAnalytics(const AppOptions& options);
// The content folder: the option, else the assets folder of the source tree the game was built from.
std::string ResolveAssetsDir(const AppOptions& options);

}  // namespace app
