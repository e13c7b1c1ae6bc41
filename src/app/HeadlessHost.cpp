#include "app/HeadlessHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/GameBoot.h"
#include "app/HostInput.h"
#include "app/LevelCounter.h"
#include "app/LevelReport.h"
#include "app/PlayRecording.h"
#include "app/Progress.h"
#include "app/RunSummary.h"
#include "game/base/CharacterEventManager.h"
#include "game/core/PlayerCharacter.h"
#include "game/level/LevelPoolManager.h"
#include "game/services/AnalyticEventManager.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "platform/core/Calendar.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/core/Url.h"
#include "platform/input/ScriptedInput.h"
#include "platform/services/Services.h"
#include "platform/storage/PreferencesStore.h"

namespace app {

namespace {
constexpr double kDefaultSeconds = 10.0;
// The exit code of a replay that did not reach the recorded end state.
constexpr int kExitReplayDiffers = 4;
// The exit code of a run that played but whose last save of the player's record failed.
constexpr int kExitSaveFailed = 3;
// With --levels and no --seconds: a generous bound of simulated time per level, so a stuck run still ends.
constexpr double kSecondsPerLevelBound = 600.0;
// The simulated calendar of a headless run starts at 2026-01-01T00:00:00Z.
constexpr std::int64_t kHeadlessEpoch = 1767225600;


// The levels after which pools and memory are taken as warmed up: enough to have met every shipped level (the
// pools grow to the largest level), or the whole run when it is shorter.
constexpr int kWarmUpLevels = 20;
int WarmUpLevels(int levels) { return std::clamp(levels, 1, kWarmUpLevels); }

PoolSizes Pools(const GameBoot& game) {
  PoolSizes sizes;
  if (const game::LevelPoolManager* pools = game.levelPoolManager()) {
    sizes.platforms = pools->PlatformCount();
    sizes.obstacles = pools->ObstacleCount();
    sizes.collectibles = pools->CollectibleCount();
    sizes.gates = pools->GateCount();
    sizes.showroom = pools->ShowroomCount();
  }
  return sizes;
}

bool WriteSummary(const std::string& path, const std::string& json) {
  if (path == "-") {
    std::fputs((json + "\n").c_str(), stdout);
    return true;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << json << "\n";
  // The text is only known to have landed once the file is closed (a full disk reports it there).
  out.close();
  if (out.fail()) {
    gd::Log::Error("geardash: cannot write the summary " + path);
    return false;
  }
  return true;
}

// One headless run, step by step: the flags and the replay, the boot, the frames, the end.
class HeadlessRun {
 public:
  explicit HeadlessRun(const AppOptions& options) : _options(options) {}
  ~HeadlessRun() {
    if (_game) gd::calendar::SetSource(nullptr);
  }

  std::optional<int> Prepare();
  std::optional<int> Boot();
  void Play();
  int Finish();

 private:
  void AfterFrame();
  void OpenLevelCounter();
  int CheckReplay() const;
  int WriteRunSummary(int exitCode);

  const AppOptions& _options;
  std::unique_ptr<PlayReplay> _replay;  // a replay plays the recorded input alone, from the recorded start
  std::unique_ptr<gd::ScriptedInput> _script;
  std::chrono::steady_clock::time_point _wallStart = std::chrono::steady_clock::now();
  std::unique_ptr<GameBoot> _game;
  double _seconds = kDefaultSeconds;
  int _levelBound = 0;  // --levels or --until-level, whichever is further
  gd::FrameTimes _frames;
  std::unique_ptr<Bot> _bot;
  RunSummary _summary;
  std::unique_ptr<LevelCounter> _counter;
  std::unique_ptr<LevelReport> _report;  // the bot's level lines for balance sweeps
  std::unique_ptr<ProgressLine> _progress;  // a long bot run (make soak) tells how far it is on stderr
  long long _objectsAfterFirstLevel = 0;
  bool _warmedUp = false;
};

// The flags that cannot go together, the recording to replay and the input script; an exit code when refused.
std::optional<int> HeadlessRun::Prepare() {
  if (!_options.record.empty())
    gd::Log::Warning("geardash: --record records a window's play; a headless run is replayed from its flags alone, "
                     "so nothing is recorded");
  if (!_options.replay.empty()) {
    if (_options.bot || !_options.script.empty()) {
      gd::Log::Error("geardash: --replay plays the recorded input; it cannot be combined with --bot or --script");
      return 2;
    }
    std::string error;
    _replay = PlayReplay::Load(_options.replay, error);
    if (!_replay) {
      gd::Log::Error("geardash: " + error + "; nothing was replayed");
      return 2;
    }
    // A recording is outside input: the source its header names (any address, any file) is never fetched. A
    // play recorded on the shipped settings ("") replays on this checkout's shipped document; any other reads the
    // source its own command line names, else the shipped document too.
    if (_options.remoteSettings.empty()) {
      gd::RemoteSettingsSource source;
      source.location = DefaultRemoteSettings(_options);
      gd::Services::SetRemoteSettingsSource(std::move(source));
      if (!_replay->remoteSettings().empty())
        gd::Log::Message("geardash: the recorded play read remote settings from " +
                         gd::LoggableUrl(_replay->remoteSettings()) +
                         "; this replay reads the shipped settings (--remote-settings names another source)");
    }
  }
  // A headless run draws nothing: a screenshot needs the window host (hidden under xvfb-run, say).
  if (!_options.screenshot.empty()) {
    gd::Log::Error("geardash: --screenshot draws a frame, which a headless run never does; run it without "
                   "--headless (a hidden window, xvfb-run on a machine without a screen)");
    return 2;
  }
  // Without a player no level ends: the run would simulate its whole bound and report nothing played.
  if ((_options.levels > 0 || _options.untilLevel >= 0) && !_options.bot && _options.script.empty() && !_replay) {
    gd::Log::Error("geardash: --levels and --until-level count levels a player plays: add --bot (or --script FILE)");
    return 2;
  }
  if (!LoadInputScript(_options, _script)) return 2;
  return std::nullopt;
}

// The game on simulated clocks, the calendar too, so saves and reports come out the same; the run's bound.
std::optional<int> HeadlessRun::Boot() {
  const BootOptions bootOptions = _replay ? _replay->BootOptionsFor(_options) : BootOptionsFrom(_options);
  if (_replay) _replay->TakeCalendar();  // the boot reads it too
  _game = std::make_unique<GameBoot>(bootOptions);
  if (!_game->Boot()) return _game->dataFolderRefused() ? 2 : 1;
  gd::Engine& engine = _game->engine();
  if (!_replay) gd::calendar::SetSource([&engine] {
    return gd::calendar::TimePoint(std::chrono::seconds(kHeadlessEpoch)) +
           std::chrono::duration_cast<gd::calendar::TimePoint::duration>(
               std::chrono::duration<double>(engine.time().unscaledTime));
  });
  if (_replay) PauseOnHostPause(*_game);  // the recorded pauses (a hidden page, a lost GL context) pause here too
  if (_script) engine.input().Play(std::move(_script));
  _levelBound = std::max(_options.levels, _options.untilLevel);
  if (_options.seconds >= 0)
    _seconds = _options.seconds;
  else if (_replay)
    _seconds = std::numeric_limits<double>::infinity();  // until its last frame
  else if (_levelBound > 0)
    _seconds = _levelBound * kSecondsPerLevelBound;
  _frames = _options.frames;
  const std::string framesText =
      _replay ? "the recorded play's " + std::to_string(_replay->frameCount()) + " frames" : _frames.Describe();
  gd::Log::Message("geardash: headless run, seed " + std::to_string(_options.seed) + ", " + framesText +
                   ", data in " + (bootOptions.dataDir.empty() ? std::string("memory only") : bootOptions.dataDir) +
                   (_options.bot ? ", played by the bot" : ""));
  if (_options.bot)
    _bot = std::make_unique<Bot>(engine,
                                 BotOptions{.skill = _options.botSkill, .seed = _options.seed, .human = _options.botHuman});
  if (_options.progress && _options.levels > 0)
    _progress = std::make_unique<ProgressLine>("geardash", "levels", _options.levels);
  return std::nullopt;
}

// Frames until the bound, the replay's last frame or the level limit.
void HeadlessRun::Play() {
  gd::Engine& engine = _game->engine();
  while (engine.time().unscaledTime < _seconds - 1e-9) {
    float dt = 0;
    if (!_replay)
      dt = _frames.Next();
    else if (!_replay->FeedNextFrame(engine.input(), dt))
      break;
    if (_bot) _bot->BeforeFrame();
    engine.Tick(dt);
    if (_replay) _replay->CheckFrame(*_game);
    PressKeyButtons(engine.input());
    AfterFrame();
    if (_progress) _progress->Update(_summary.levelsPlayed);
    if (_counter && _counter->LimitReached(_options)) break;
  }
  if (_progress) _progress->Finish();
}

void HeadlessRun::AfterFrame() {
  if (_report) _report->AfterFrame();
  if (!_counter) OpenLevelCounter();  // the first frame generates the first level and opens the level channel
  if (_summary.levelsPlayed == WarmUpLevels(_options.levels) && !_warmedUp) {
    _warmedUp = true;
    _summary.poolsAfterWarmUp = Pools(*_game);
    _summary.bytesAfterWarmUp = gd::memory::CurrentBytes();
  }
}

void HeadlessRun::OpenLevelCounter() {
  gd::Engine& engine = _game->engine();
  _counter = LevelCounter::Open(engine, _summary);
  if (!_counter) return;
  auto* character = engine.scene().FindObjectOfType<game::PlayerCharacter>(true);
  if (_bot && game::AnalyticEventManager::Instance().lineSink())
    _report = std::make_unique<LevelReport>(
        engine, *character->GetEventManager(), *game::AnalyticEventManager::Instance().lineSink(),
        LevelReportContext{_options.botHuman.on ? _options.botHuman.skill : _options.botSkill, _options.botProfile,
                           static_cast<int>(_options.frames.NominalFps() + 0.5), _options.seed, _options.level});
  _objectsAfterFirstLevel = static_cast<long long>(engine.scene().ObjectCount());
  // What the start-up logged (an absent remote-settings service, say) is kept apart from what play logs.
  _summary.startupWarnings = gd::Log::Count(gd::LogLevel::Warning);
  _summary.startupErrors = gd::Log::Count(gd::LogLevel::Error);
  gd::Log::Clear();
}

// A run whose last save failed has lost progress since the last good one: the exit code says so. Saves are
// written in the background; the end of the run waits for the last one.
int HeadlessRun::Finish() {
  const bool saved = _game->EndRun();
  gd::Engine& engine = _game->engine();
  char line[160];
  std::snprintf(line, sizeof line, "geardash: ran %llu frames, %.2f s of game time",
                static_cast<unsigned long long>(engine.time().frameCount), engine.time().time);
  gd::Log::Message(line);
  // A level bound the run's time ran out before is not a success (a stuck player, a script that stops early).
  const bool levelsShort = _counter && _levelBound > 0 && _options.seconds < 0 && !_counter->LimitReached(_options);
  if (levelsShort)
    gd::Log::Error("geardash: the run's " + std::to_string(static_cast<long long>(_seconds)) +
                   " s of simulated time ran out with " + std::to_string(_summary.levelsPlayed) +
                   " levels played, before the --levels or --until-level bound");
  const int replayCode = CheckReplay();
  const int exitCode = !saved ? kExitSaveFailed : replayCode != 0 ? replayCode : levelsShort ? 1 : 0;
  if (!saved)
    gd::Log::Error("geardash: the last save of " + _game->preferences().filePath().string() +
                   " failed; the progress since the last good save is not on disk");
  return _options.summary.empty() ? exitCode : WriteRunSummary(exitCode);
}

int HeadlessRun::CheckReplay() const {
  if (!_replay) return 0;
  std::vector<std::string> differences = _replay->Differences(*_game);
  for (const std::string& d : differences)
    gd::Log::Error("geardash: replay " + _replay->path() + " did not end where the play ended: " + d);
  if (!differences.empty()) return kExitReplayDiffers;
  gd::Log::Message("geardash: replay " + _replay->path() + " reached the recorded end");
  return 0;
}

int HeadlessRun::WriteRunSummary(int exitCode) {
  gd::Engine& engine = _game->engine();
  const game::PlayerData& player = game::PlayerData::Instance();
  _summary.finalLevelIndex = player.levelIndex;
  _summary.money = player.money;
  _summary.keys = player.keyCount;
  _summary.score = player.score;
  _summary.simulatedSeconds = engine.time().unscaledTime;
  _summary.frames = engine.time().frameCount;
  _summary.peakBytes = gd::memory::PeakBytes();
  _summary.currentBytes = gd::memory::CurrentBytes();
  _summary.pools = Pools(*_game);
  _summary.objectsCreatedAfterFirstLevel =
      static_cast<long long>(engine.scene().ObjectCount()) - _objectsAfterFirstLevel;
  _summary.warnings += gd::Log::Count(gd::LogLevel::Warning);
  _summary.errors += gd::Log::Count(gd::LogLevel::Error);
  if (_options.wallTime)
    _summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _wallStart).count();
  return WriteSummary(_options.summary, _summary.ToJson()) ? exitCode : 1;
}

}  // namespace

int RunHeadless(const AppOptions& options) {
  HeadlessRun run(options);
  if (std::optional<int> refused = run.Prepare()) return *refused;
  if (std::optional<int> failed = run.Boot()) return *failed;
  run.Play();
  return run.Finish();
}

}  // namespace app
