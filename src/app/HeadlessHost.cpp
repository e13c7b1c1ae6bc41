#include "app/HeadlessHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>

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
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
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

}  // namespace

int RunHeadless(const AppOptions& options) {
  if (!options.record.empty())
    gd::Log::Warning("geardash: --record records a window's play; a headless run is replayed from its flags alone, "
                     "so nothing is recorded");
  // A replay plays the recorded input alone, from the recorded start.
  std::unique_ptr<PlayReplay> replay;
  if (!options.replay.empty()) {
    if (options.bot || !options.script.empty()) {
      gd::Log::Error("geardash: --replay plays the recorded input; it cannot be combined with --bot or --script");
      return 2;
    }
    std::string error;
    replay = PlayReplay::Load(options.replay, error);
    if (!replay) {
      gd::Log::Error("geardash: " + error + "; nothing was replayed");
      return 2;
    }
    // A play recorded on the shipped settings ("") replays on this checkout's shipped document.
    gd::RemoteSettingsSource source;
    source.location = replay->remoteSettings().empty() ? DefaultRemoteSettings(options) : replay->remoteSettings();
    gd::Services::SetRemoteSettingsSource(std::move(source));
  }
  std::unique_ptr<gd::ScriptedInput> script;
  if (!LoadInputScript(options, script)) return 2;

  const auto wallStart = std::chrono::steady_clock::now();
  const BootOptions bootOptions = replay ? replay->BootOptionsFor(options) : BootOptionsFrom(options);
  const std::string& dataDir = bootOptions.dataDir;
  if (replay) replay->TakeCalendar();  // the boot reads it too
  GameBoot game(bootOptions);
  if (!game.Boot()) return 1;

  gd::Engine& engine = game.engine();
  // Every clock of a headless run is simulated, the calendar too, so saves and reports come out the same.
  if (!replay) gd::calendar::SetSource([&engine] {
    return gd::calendar::TimePoint(std::chrono::seconds(kHeadlessEpoch)) +
           std::chrono::duration_cast<gd::calendar::TimePoint::duration>(
               std::chrono::duration<double>(engine.time().unscaledTime));
  });
  struct CalendarReset {
    ~CalendarReset() { gd::calendar::SetSource(nullptr); }
  } calendarReset;

  if (script) engine.input().Play(std::move(script));
  const int levelBound = std::max(options.levels, options.untilLevel);
  double seconds = options.seconds >= 0 ? options.seconds
                   : levelBound > 0     ? levelBound * kSecondsPerLevelBound
                                        : kDefaultSeconds;
  if (replay && options.seconds < 0) seconds = std::numeric_limits<double>::infinity();  // until its last frame
  gd::FrameTimes frames = replay ? gd::FrameTimes::List(replay->FrameSeconds(), false) : options.frames;
  gd::Log::Message("geardash: headless run, seed " + std::to_string(options.seed) + ", " + frames.Describe() +
                   ", data in " + dataDir + (options.bot ? ", played by the bot" : ""));

  std::unique_ptr<Bot> bot;
  if (options.bot) bot = std::make_unique<Bot>(engine, BotOptions{.skill = options.botSkill, .seed = options.seed, .human = options.botHuman});
  RunSummary summary;
  std::unique_ptr<LevelCounter> counter;
  std::unique_ptr<LevelReport> report;  // the bot's level lines for balance sweeps
  long long objectsAfterFirstLevel = 0;
  bool warmedUp = false;
  // A long bot run (make soak) tells how far it is on stderr.
  std::unique_ptr<ProgressLine> progress;
  if (options.progress && options.levels > 0)
    progress = std::make_unique<ProgressLine>("geardash", "levels", options.levels);
  while (engine.time().unscaledTime < seconds - 1e-9) {
    if (replay) {
      if (frames.count() >= replay->frameCount()) break;
      replay->FeedBefore(frames.count(), engine.input());
    }
    if (bot) bot->BeforeFrame();
    engine.Tick(frames.Next());
    PressKeyButtons(engine.input());
    if (report) report->AfterFrame();
    if (!counter) {  // the first frame generates the first level and opens the level channel
      auto* character = engine.scene().FindObjectOfType<game::PlayerCharacter>(true);
      if (character && character->GetEventManager()) {
        counter = std::make_unique<LevelCounter>(engine, *character, summary);
        if (bot && game::AnalyticEventManager::Instance().lineSink())
          report = std::make_unique<LevelReport>(
              engine, *character->GetEventManager(), *game::AnalyticEventManager::Instance().lineSink(),
              LevelReportContext{options.botHuman.on ? options.botHuman.skill : options.botSkill, options.botProfile, static_cast<int>(options.frames.NominalFps() + 0.5), options.seed,
                                 options.level});
        objectsAfterFirstLevel = static_cast<long long>(engine.scene().ObjectCount());
        // What the start-up logged (an absent remote-settings service, say) is kept apart from what play logs.
        summary.startupWarnings = gd::Log::Count(gd::LogLevel::Warning);
        summary.startupErrors = gd::Log::Count(gd::LogLevel::Error);
        gd::Log::Clear();
      }
    }
    if (summary.levelsPlayed == WarmUpLevels(options.levels) && !warmedUp) {
      warmedUp = true;
      summary.poolsAfterWarmUp = Pools(game);
      summary.bytesAfterWarmUp = gd::memory::CurrentBytes();
    }
    if (progress) progress->Update(summary.levelsPlayed);
    if (counter && counter->LimitReached(options)) break;
  }
  if (progress) progress->Finish();

  // What the collector has not taken yet is sent now, or waits on disk for the next run.
  game::AnalyticEventManager::Instance().FlushAnalyticsAtExit();

  char line[160];
  std::snprintf(line, sizeof line, "geardash: ran %llu frames, %.2f s of game time",
                static_cast<unsigned long long>(engine.time().frameCount), engine.time().time);
  gd::Log::Message(line);
  int replayCode = 0;
  if (replay) {
    std::vector<std::string> differences = replay->Differences(game);
    for (const std::string& d : differences)
      gd::Log::Error("geardash: replay " + replay->path() + " did not end where the play ended: " + d);
    if (differences.empty())
      gd::Log::Message("geardash: replay " + replay->path() + " reached the recorded end");
    else
      replayCode = kExitReplayDiffers;
  }
  // A run whose last save failed has lost progress since the last good one: the exit code says so. Saves are
  // written in the background; the last one is waited for here.
  gd::PreferencesStore& store = game.preferences();
  const int exitCode = !store.Flush() ? kExitSaveFailed : replayCode;
  if (exitCode != 0)
    gd::Log::Error("geardash: the last save of " + store.filePath().string() +
                   " failed; the progress since the last good save is not on disk");
  if (options.summary.empty()) return exitCode;

  const game::PlayerData& player = game::PlayerData::Instance();
  summary.finalLevelIndex = player.levelIndex;
  summary.money = player.money;
  summary.keys = player.keyCount;
  summary.score = player.score;
  summary.simulatedSeconds = engine.time().unscaledTime;
  summary.frames = engine.time().frameCount;
  summary.peakBytes = gd::memory::PeakBytes();
  summary.currentBytes = gd::memory::CurrentBytes();
  summary.pools = Pools(game);
  summary.objectsCreatedAfterFirstLevel = static_cast<long long>(engine.scene().ObjectCount()) - objectsAfterFirstLevel;
  summary.warnings += gd::Log::Count(gd::LogLevel::Warning);
  summary.errors += gd::Log::Count(gd::LogLevel::Error);
  if (options.wallTime)
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return WriteSummary(options.summary, summary.ToJson()) ? exitCode : 1;
}

}  // namespace app
