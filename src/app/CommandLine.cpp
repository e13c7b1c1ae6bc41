/*
 * Turns the program's arguments into AppOptions and derives from them the folders and service
 * settings the game starts with. One table of flags drives both parsing and the usage text: each
 * row carries the function that checks its value and stores it. ParseCommandLine applies the rows
 * in the order of the arguments and stops at the first failure; what depends on several flags is
 * settled after the last one. The Resolve and Configure functions read the finished options, so
 * they belong after a successful parse. They fall back from the command line to the environment or
 * the data folder and then to built-in defaults.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "game/services/AnalyticsEnvelope.h"
#include "platform/render/RenderQuality.h"
#include "platform/services/AnalyticsSender.h"
#include "platform/services/Services.h"

namespace app {
namespace {

// One row of the table. `apply` is a plain function pointer, so the lambdas in the table can
// capture nothing and work just on the options passed in. A row without a value gets an empty
// string.
struct Flag {
  const char* name;
  const char* value;  // nullptr: the flag takes no value
  const char* help;
  // False means a bad value. Some rows store before they check, so the options are meaningful only
  // once the whole parse has succeeded.
  bool (*apply)(AppOptions&, const std::string&);
};

// The whole text has to be digits: "12x" stops at the x, short of the end, and is refused.
// from_chars takes no sign or leading space for an unsigned type and reports a number too large
// for 64 bits as an error instead of wrapping.
bool ParseUnsigned(const std::string& s, std::uint64_t& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// Zero or more, up to the largest int; also used for counts of levels and frames, where the table
// adds its own lower bound. `out` can change even on false: "-1" is read into it before the sign
// is checked.
bool ParseLevel(const std::string& s, int& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty() && out >= 0;
}

// "540x960": both sides from 64 to 8192 pixels.
bool ParseWindowSize(const std::string& s, int& width, int& height) {
  // The first x splits the text: "540x960" gives 540 from the characters before it and 960 from
  // those after.
  std::size_t x = s.find('x');
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  auto [endW, ecW] = std::from_chars(s.data(), s.data() + x, w);
  auto [endH, ecH] = std::from_chars(s.data() + x + 1, s.data() + s.size(), h);
  // Each half must be used up to its end. "540x" fails as its second half is empty, and "1x2x3" as
  // reading the height stops at the second x.
  if (ecW != std::errc() || ecH != std::errc() || endW != s.data() + x || endH != s.data() + s.size()) return false;
  if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
  // Stored only after both sides have passed, so a refused size leaves the earlier one whole.
  width = w;
  height = h;
  return true;
}

// A plain decimal number, the whole text: no leading spaces, no sign games, no hex (strtod takes " 1" and "0x10").
// Digits with an optional fraction and exponent, checked by hand: the browser build's library has no floating-point
// std::from_chars.
bool ParseDecimal(const std::string& s, double& out) {
  // `digits` counts those before and after the point together, so "5." and ".5" pass while "."
  // does not.
  std::size_t i = 0, digits = 0;
  auto isDigit = [&](std::size_t at) { return at < s.size() && s[at] >= '0' && s[at] <= '9'; };
  while (isDigit(i)) ++i, ++digits;
  if (i < s.size() && s[i] == '.')
    for (++i; isDigit(i); ++i) ++digits;
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    // A sign is allowed here and nowhere else: "1e-3" passes, but "-1" has already failed with no
    // digits counted.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!isDigit(i)) return false;
    while (isDigit(i)) ++i;
  }
  // Anything left over refuses the text: "1.5s" stops at index 3 of 4.
  if (i != s.size()) return false;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise refuse a good number. "1e999" is refused this way.
  errno = 0;
  double v = std::strtod(s.c_str(), nullptr);
  if (errno == ERANGE) return false;
  out = v;
  return true;
}

// From 0 up to but not including 1e9; `out` keeps its value when the text is refused.
bool ParseSeconds(const std::string& s, double& out) {
  double v = 0;
  if (!ParseDecimal(s, v) || !(v >= 0 && v < 1e9)) return false;
  out = v;
  return true;
}

// Both ends count as valid. The range is checked as a double, before narrowing to float.
bool ParseSkill(const std::string& s, float& out) {
  double v = 0;
  if (!ParseDecimal(s, v) || !(v >= 0 && v <= 1)) return false;
  out = static_cast<float>(v);
  return true;
}

// A render-quality level the game has (0 .. 4).
bool ParseQuality(const std::string& s, int& out) {
  // Read into a local first, so a level that is too high never reaches `out`. The limit comes from
  // the quality table itself: with five levels "4" passes and "5" does not.
  int v = 0;
  if (!ParseLevel(s, v) || v >= gd::RenderQuality::Instance().count()) return false;
  out = v;
  return true;
}

// Every flag, in the order the usage lists them.
const Flag kFlags[] = {
    {"--headless", nullptr, "run without a window, on simulated clocks, as fast as possible",
     [](AppOptions& o, const std::string&) { return o.headless = true; }},
    {"--seed", "N", "seed of the random source (default 1)",
     [](AppOptions& o, const std::string& v) { return ParseUnsigned(v, o.seed); }},
    {"--data-dir", "DIR", "folder of the saved preferences (default $XDG_DATA_HOME/geardash)",
     [](AppOptions& o, const std::string& v) { return !(o.dataDir = v).empty(); }},
    {"--assets", "DIR", "content folder (default: the one the game was built with)",
     [](AppOptions& o, const std::string& v) { return !(o.assets = v).empty(); }},
    {"--seconds", "S", "stop after S seconds (simulated headless; in a window, of play)",
     [](AppOptions& o, const std::string& v) { return ParseSeconds(v, o.seconds); }},
    {"--script", "FILE", "play scripted input from FILE (see docs/input.md)",
     [](AppOptions& o, const std::string& v) { return !(o.script = v).empty(); }},
    {"--log-level", "LEVEL", "message, warning, error or silent (default message)",
     [](AppOptions& o, const std::string& v) { return gd::Log::ParseLevel(v, o.logLevel); }},
    {"--level", "N", "start at level index N (0 is the first level)",
     [](AppOptions& o, const std::string& v) { return ParseLevel(v, o.level); }},
    {"--dump-level", "FILE", "write the first generated level's layout to FILE as JSON and exit (no window)",
     [](AppOptions& o, const std::string& v) { return !(o.dumpLevel = v).empty(); }},
    {"--check-content", nullptr, "check every content file that level generation relies on and exit (0: clean)",
     [](AppOptions& o, const std::string&) { return o.checkContent = true; }},
    {"--screenshot", "FILE", "run on simulated clocks and write the frame at --at seconds to FILE (PNG), then exit",
     [](AppOptions& o, const std::string& v) { return !(o.screenshot = v).empty(); }},
    {"--at", "SECONDS", "game time of the --screenshot frame (default 0)",
     [](AppOptions& o, const std::string& v) { return ParseSeconds(v, o.at); }},
    {"--quality", "N", "force render-quality level N (0 cheapest .. 4 richest)",
     [](AppOptions& o, const std::string& v) { return ParseQuality(v, o.quality); }},
    {"--window", "WxH", "window size in pixels (default 540x960)",
     [](AppOptions& o, const std::string& v) { return ParseWindowSize(v, o.windowWidth, o.windowHeight); }},
    {"--bench-frames", "N", "draw N frames from --at seconds on, print the frames per second and exit",
     [](AppOptions& o, const std::string& v) { return ParseLevel(v, o.benchFrames) && o.benchFrames > 0; }},
    {"--remote-settings", "URL",
     "read remote settings from URL (http://, https://, file:// or a path; default: \"source\" of "
     "remote-settings.json in the data folder, else settings.json in the content folder)",
     [](AppOptions& o, const std::string& v) { return !(o.remoteSettings = v).empty(); }},
    {"--analytics", "URL",
     "also send analytics events to the collector at URL (http:// or https://; default: \"url\" of analytics.json "
     "in the data folder)",
     [](AppOptions& o, const std::string& v) { return !(o.analytics = v).empty(); }},
    {"--analytics-source", "S",
     "who plays, on every analytics line: player, bot or test (default: bot with --bot, else player)",
     [](AppOptions& o, const std::string& v) {
       o.analyticsSource = v;
       return v == "player" || v == "bot" || v == "test";
     }},
    {"--dev-overlays", nullptr, "show the developer overlays (frame rate, speedometer test, level and memory)",
     [](AppOptions& o, const std::string&) { return o.devOverlays = true; }},
    {"--bot", nullptr, "the autoplay bot plays the game through the touch screen (in a window: through the desktop's "
     "pointer, on simulated clocks)",
     [](AppOptions& o, const std::string&) { return o.bot = true; }},
    {"--bot-skill", "S", "the bot's skill from 0 (late and careless) to 1 (default)",
     [](AppOptions& o, const std::string& v) { return ParseSkill(v, o.botSkill); }},
    {"--bot-profile", "NAME",
     "the bot plays frame-perfect (\"perfect\", default, tuned by --bot-skill) or as a human thumb: \"expert\", "
     "\"median\" or \"careless\"",
     [](AppOptions& o, const std::string& v) {
       // Not a name HumanProfile knows, so it is handled first. Resetting the model turns it off,
       // which lets a later "--bot-profile perfect" undo an earlier "--bot-profile median".
       if (v == "perfect") {
         o.botHuman = {};
       } else if (auto human = HumanProfile(v)) {
         o.botHuman = *human;
       } else {
         return false;
       }
       // Reached only for a recognised name, so the name and the model stay in step.
       o.botProfile = v;
       return true;
     }},
    {"--levels", "N", "stop once N levels have been played, won or lost (headless, or --bot in a window)",
     [](AppOptions& o, const std::string& v) { return ParseLevel(v, o.levels) && o.levels > 0; }},
    {"--until-level", "N", "stop once the player has reached level index N (headless, or --bot in a window)",
     [](AppOptions& o, const std::string& v) { return ParseLevel(v, o.untilLevel); }},
    {"--summary", "FILE", "write the run's summary to FILE as JSON at the end (- for stdout); runs headless",
     [](AppOptions& o, const std::string& v) { return !(o.summary = v).empty(); }},
    {"--fps", "N", "simulated clocks run at N frames per second, as a screen of that rate would (headless, "
     "--bot in a window, --screenshot; default 60)",
     [](AppOptions& o, const std::string& v) {
       // The parser's reason is dropped here, as `apply` has no way to pass it on; the user sees
       // the general message built from the flag's help.
       std::string why;
       std::optional<gd::FrameTimes> f = gd::FrameTimes::ParseFps(v, why);
       if (!f) return false;
       o.frames = *f;
       // Also marks that --fps was given: ResolveFrameTimes tests it for being above zero.
       o.fps = f->NominalFps();
       return true;
     }},
    {"--frame-times", "FILE|jitter:MIN-MAX",
     "each simulated frame lasts the next time in FILE (milliseconds, one a line), or a random time from "
     "MIN to MAX ms drawn from the seed (where --fps applies)",
     [](AppOptions& o, const std::string& v) { return !(o.frameTimes = v).empty(); }},
    {"--progress", nullptr,
     "with --levels: show the levels played, the rate and the time left on stderr (redrawn on a terminal, else a "
     "line every 10 %)",
     [](AppOptions& o, const std::string&) { return o.progress = true; }},
    {"--wall-time", nullptr, "add the wall-clock seconds to the summary (they differ from run to run)",
     [](AppOptions& o, const std::string&) { return o.wallTime = true; }},
    {"--record", "FILE", "window: record the play (frame times and input) into FILE when the window closes",
     [](AppOptions& o, const std::string& v) { return !(o.record = v).empty(); }},
    {"--replay", "FILE", "play a recorded play back and check that it ends where it ended (exit 4 if not); runs "
     "headless",
     [](AppOptions& o, const std::string& v) { return !(o.replay = v).empty(); }},
    {"--help", nullptr, "show this help and exit (also -h)",
     [](AppOptions& o, const std::string&) { return o.help = true; }},
    {"--version", nullptr, "print the game's version and exit",
     [](AppOptions& o, const std::string&) { return o.version = true; }},
};

// After every flag is read, as jitter is drawn from --seed wherever that stands on the line.
bool ResolveFrameTimes(AppOptions& out, std::string& error) {
  // Checked here and not in the table because the two flags may come in either order.
  if (out.fps > 0 && !out.frameTimes.empty()) {
    error = "--fps and --frame-times cannot be used together (each says how long every frame lasts)";
    return false;
  }
  // Without the flag, the frames stay as --fps or the default left them.
  if (out.frameTimes.empty()) return true;
  std::string why;
  std::optional<gd::FrameTimes> frames = gd::FrameTimes::ParseProfile(out.frameTimes, out.seed, why);
  if (!frames) {
    error = "bad value for --frame-times: " + why;
    return false;
  }
  out.frames = *frames;
  return true;
}

}  // namespace

// Accepts "--seed 7" and "--seed=7"; a repeated flag is applied again, so for a plain value the
// last one wins. `args` must not contain the program's name, which would be refused as an unknown
// option. On false, `error` says why and `out` holds whatever was applied before. --help does not
// end the parse, so a bad flag after it still fails.
bool ParseCommandLine(const std::vector<std::string>& args, AppOptions& out, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool inlineValue = false;
    // Splits at the first equals sign only, so "--assets=a=b" gives the value "a=b". Arguments
    // without the two dashes are left whole.
    if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    if (arg == "-h") arg = "--help";  // the one short form: what a newcomer types first
    // The name must match in full; "--lev" does not stand for --level.
    const Flag* flag = nullptr;
    for (const Flag& f : kFlags)
      if (arg == f.name) flag = &f;
    if (!flag) {
      error = "unknown option '" + args[i] + "'";
      return false;
    }
    if (flag->value && !inlineValue) {
      if (i + 1 >= args.size()) {
        error = "option " + arg + " needs a value " + flag->value;
        return false;
      }
      // Takes the next argument whatever it looks like, and steps past it so that the loop does
      // not read it as a flag. "--seed --bot" therefore fails with "--bot" as a bad seed.
      value = args[++i];
    } else if (!flag->value && inlineValue) {
      // Tests whether an equals sign was there, not whether text followed it, so "--bot=" is
      // refused too.
      error = "option " + arg + " takes no value";
      return false;
    }
    if (!flag->apply(out, value)) {
      // flag->value is null for a flag that takes no value and must not be joined to a string.
      // Those rows all return true and so do not get here; a new one has to do the same.
      error = "bad value '" + value + "' for " + arg + " (expected " + flag->value + ": " + flag->help + ")";
      return false;
    }
  }
  // Last, since it needs the final --seed and --fps.
  return ResolveFrameTimes(out, error);
}

std::string Usage() {
  std::string s = "usage: geardash [options]\n\noptions:\n";
  for (const Flag& f : kFlags) {
    std::string left = std::string("  ") + f.name + (f.value ? std::string(" ") + f.value : "");
    // Pads short entries so the help texts line up. The size test matters: resize would cut a
    // longer entry, which instead pushes its help text to the right.
    if (left.size() < 22) left.resize(22, ' ');
    s += left + " " + f.help + "\n";
  }
  // Written by hand, unlike the options above, so a changed exit code has to be changed here as
  // well.
  s += "\nexit codes:\n"
       "  0  the run ended as asked (--check-content: the content is clean)\n"
       "  1  the game could not run or finish its work: content that does not load, --check-content found problems,\n"
       "     a file it was asked to write (--summary, --dump-level, --screenshot, --record) could not be written\n"
       "  2  a bad command line (an unknown option, a bad value), or a --script or --replay file that cannot be used\n"
       "  3  headless: the run played but the last save of the player's record failed\n"
       "  4  --replay: the play did not end where the recorded one ended\n";
  return s;
}

std::string VersionText() { return std::string("geardash ") + GD_VERSION + "\n"; }

// The first that is set wins: --data-dir, XDG_DATA_HOME, HOME. A variable that is set but empty
// counts as unset. With HOME=/home/u the result is /home/u/.local/share/geardash. It only builds
// the path and creates nothing.
std::string ResolveDataDir(const AppOptions& options) {
  if (!options.dataDir.empty()) return options.dataDir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/geardash";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/geardash";
  // Relative, so it then depends on the folder the game is started from.
  return ".geardash";
}

// Follows --assets, so another content folder brings its own settings file.
std::string DefaultRemoteSettings(const AppOptions& options) { return ResolveAssetsDir(options) + "/settings.json"; }

gd::RemoteSettingsSource ResolveRemoteSettings(const AppOptions& options, std::string& error) {
  gd::RemoteSettingsSource source;
  // The flag wins outright: the data folder's file is not even read.
  if (!options.remoteSettings.empty()) {
    source.location = options.remoteSettings;
    return source;
  }
  // No settings file in the data folder: the shipped document, so a normal start has a source and logs no error.
  if (gd::ReadRemoteSettingsFile(ResolveDataDir(options) + "/remote-settings.json", source, error) ==
      gd::SettingsFileResult::Absent)
    source.location = DefaultRemoteSettings(options);
  // Only an absent file falls back to the shipped document. After any other result the source
  // stays as the read left it, and `error` carries what it reported.
  return source;
}

void ConfigureRemoteSettings(const AppOptions& options) {
  std::string error;
  gd::RemoteSettingsSource source = ResolveRemoteSettings(options, error);
  if (!error.empty()) gd::Log::Error(error + "; the game runs without remote settings");
  // Set after an error as well, since a bad settings file does not stop the start.
  gd::Services::SetRemoteSettingsSource(std::move(source));
}

void ConfigureAnalytics(const AppOptions& options) {
  gd::AnalyticsDelivery delivery;
  std::string error;
  if (!options.analytics.empty()) {
    // A refused URL leaves the delivery without one and does not fall back to analytics.json; the
    // reason is logged below.
    if (gd::CheckCollectorUrl(options.analytics, error)) delivery.url = options.analytics;
  } else {
    gd::ReadAnalyticsFile(ResolveDataDir(options) + "/analytics.json", delivery, error);
  }
  if (!error.empty()) gd::Log::Error("geardash: " + error + "; analytics go to the file only");
  gd::AnalyticsDelivery::Set(std::move(delivery));

  game::AnalyticsContext context;
  context.platform = context.device = options.headless ? "headless" : "desktop";
  // An explicit source beats --bot: "--bot --analytics-source test" is recorded as test, "--bot"
  // alone as bot.
  context.source = !options.analyticsSource.empty() ? options.analyticsSource : options.bot ? "bot" : "player";
  context.simulatedClock = options.headless;  // its dates are simulated, or a recording's from another day
  game::AnalyticsEnvelope::SetContext(std::move(context));
}

// The path is returned as given, without a check that the folder exists.
std::string ResolveAssetsDir(const AppOptions& options) {
  if (!options.assets.empty()) return options.assets;
  return GD_DEFAULT_ASSETS;
}

}  // namespace app
