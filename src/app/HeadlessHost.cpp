#include "app/HeadlessHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

#include "app/Bot.h"
#include "app/GameBoot.h"
#include "app/HostInput.h"
#include "app/LevelReport.h"
#include "app/RunSummary.h"
#include "game/core/CharacterEventManager.h"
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

namespace app {

namespace {
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr double kDefaultSeconds = 10.0;
// With --levels and no --seconds: a generous bound of simulated time per level, so a stuck run still ends.
constexpr double kSecondsPerLevelBound = 600.0;
// The simulated calendar of a headless run starts at 2026-01-01T00:00:00Z.
constexpr std::int64_t kHeadlessEpoch = 1767225600;

// Watches the level channel and counts levels for the summary, as the end screen shows them.
class LevelCounter {
 public:
  LevelCounter(gd::Engine& engine, game::CharacterEventManager& events, RunSummary& summary)
      : _engine(engine), _summary(summary) {
    using game::CharacterEventType;
    events.SubscribeEvent(CharacterEventType::ON_RACE, [this] { _raceStart = _engine.time().time; });
    events.SubscribeEvent(CharacterEventType::ON_FINISH_SCREEN, [this] {
      _finishScreen = true;
      if (_raceStart >= 0) {
        _summary.raceSecondsTotal += _engine.time().time - _raceStart;
        ++_summary.races;
      }
      _raceStart = -1;
    });
    events.SubscribeEvent(CharacterEventType::ON_FINISH, [this] { EndLevel(true); });
    events.SubscribeEvent(CharacterEventType::ON_RESTART, [this] {
      if (_finishScreen) {
        EndLevel(false);
      } else {  // too many refused gates: the level begins again
        ++_summary.restarts;
        ++_attempts;
      }
    });
  }

  // Between the race's end and the claim a won level has raised the level index but is not counted yet.
  bool onFinishScreen() const { return _finishScreen; }

 private:
  void EndLevel(bool won) {
    _finishScreen = false;
    ++_summary.levelsPlayed;
    ++(won ? _summary.won : _summary.lost);
    ++_attempts;
    _summary.mostAttempts = std::max(_summary.mostAttempts, _attempts);
    if (won) _attempts = 0;
    // The log's capture is bounded; keep its counts and let a long run start each level with an empty capture.
    _summary.warnings += gd::Log::Count(gd::LogLevel::Warning);
    _summary.errors += gd::Log::Count(gd::LogLevel::Error);
    gd::Log::Clear();
  }

  gd::Engine& _engine;
  RunSummary& _summary;
  double _raceStart = -1;
  bool _finishScreen = false;
  int _attempts = 0;  // of the level being played, restarts included
};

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
  if (!out) {
    gd::Log::Error("geardash: cannot write the summary " + path);
    return false;
  }
  return true;
}

}  // namespace

int RunHeadless(const AppOptions& options) {
  std::unique_ptr<gd::ScriptedInput> script;
  if (!LoadInputScript(options, script)) return 2;

  const auto wallStart = std::chrono::steady_clock::now();
  const BootOptions bootOptions = BootOptionsFrom(options);
  const std::string& dataDir = bootOptions.dataDir;
  GameBoot game(bootOptions);
  if (!game.Boot()) return 1;

  gd::Engine& engine = game.engine();
  // Every clock of a headless run is simulated, the calendar too, so saves and reports come out the same.
  gd::calendar::SetSource([&engine] {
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
  gd::Log::Message("geardash: headless run, seed " + std::to_string(options.seed) + ", data in " + dataDir +
                   (options.bot ? ", played by the bot" : ""));

  std::unique_ptr<Bot> bot;
  if (options.bot) bot = std::make_unique<Bot>(engine, BotOptions{.skill = options.botSkill, .seed = options.seed});
  RunSummary summary;
  std::unique_ptr<LevelCounter> counter;
  std::unique_ptr<LevelReport> report;  // the bot's level lines for balance sweeps
  long long objectsAfterFirstLevel = 0;
  bool warmedUp = false;
  while (engine.time().unscaledTime < seconds - 1e-9) {
    if (bot) bot->BeforeFrame();
    engine.Tick(kFrameSeconds);
    if (report) report->AfterFrame();
    PressKeyButtons(engine.input());
    if (!counter) {  // the first frame generates the first level and opens the level channel
      auto* character = engine.scene().FindObjectOfType<game::PlayerCharacter>(true);
      if (character && character->GetEventManager()) {
        counter = std::make_unique<LevelCounter>(engine, *character->GetEventManager(), summary);
        if (bot && game::AnalyticEventManager::Instance().lineSink())
          report = std::make_unique<LevelReport>(
              engine, *character->GetEventManager(), *game::AnalyticEventManager::Instance().lineSink(),
              LevelReportContext{options.botSkill, static_cast<int>(options.frames.NominalFps() + 0.5), options.seed,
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
    if (options.levels > 0 && summary.levelsPlayed >= options.levels) break;
    if (options.untilLevel >= 0 && counter && !counter->onFinishScreen() &&
        game::PlayerData::Instance().levelIndex >= options.untilLevel)
      break;
  }

  // What the collector has not taken yet is sent now, or waits on disk for the next run.
  game::AnalyticEventManager::Instance().FlushAnalyticsAtExit();

  char line[160];
  std::snprintf(line, sizeof line, "geardash: ran %llu frames, %.2f s of game time",
                static_cast<unsigned long long>(engine.time().frameCount), engine.time().time);
  gd::Log::Message(line);
  if (options.summary.empty()) return 0;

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
  return WriteSummary(options.summary, summary.ToJson()) ? 0 : 1;
}

}  // namespace app
