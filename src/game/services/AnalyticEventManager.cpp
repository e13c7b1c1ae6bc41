#include "game/services/AnalyticEventManager.h"

#include <chrono>

#include "game/services/AnalyticsEventNames.h"
#include "game/state/PlayerData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Url.h"
#include "platform/services/Services.h"
#include "platform/storage/PreferencesStore.h"

namespace game {

namespace {
// Scaled game time since the application started.
double GameTime() { return gd::Engine::HasCurrent() ? gd::Engine::Current().time().time : 0.0; }

// Lines go nowhere: the preferences are in memory only, so is the rest of the run.
class NoEventAnalytics : public gd::EventAnalyticsClient {
 public:
  void LogEvent(std::string_view, std::string_view, const gd::AnalyticsValue&) override {}
};
class NoProgressionAnalytics : public gd::ProgressionAnalyticsClient {
 public:
  void GameStart() override {}
  void LevelStart(int, int) override {}
  void LevelComplete(int, int) override {}
  void LevelFail(int, int) override {}
  void LevelRestart(int, int) override {}
};
}  // namespace

AnalyticEventManager& AnalyticEventManager::Instance() {
  if (!_instance) _instance.reset(new AnalyticEventManager());
  return *_instance;
}

AnalyticEventManager::AnalyticEventManager()
    : _analyticEvents({AnalyticEventType::ON_GAME_START, AnalyticEventType::ON_LEVEL_FAILED,
                       AnalyticEventType::ON_LEVEL_STARTED, AnalyticEventType::ON_LEVEL_SUCCEED,
                       AnalyticEventType::ON_LEVEL_FINISHED, AnalyticEventType::ON_LEVEL_RESTARTED,
                       AnalyticEventType::ON_CAR_SELECTED, AnalyticEventType::ON_RUN_TRACK_COMPLETED,
                       AnalyticEventType::ON_RACE_TRACK_COMPLETED, AnalyticEventType::ON_LEVEL_COUNT_REACHED_MILESTONE,
                       AnalyticEventType::ON_NITROUS_USED}) {
  if (gd::PreferencesStore::HasCurrent() && gd::PreferencesStore::Current().persistent()) {
    std::filesystem::path folder = gd::PreferencesStore::Current().filePath().parent_path();
    _file = std::make_shared<gd::JsonLinesFile>(folder / kFileName);
    _sink = _file;
    if (const gd::AnalyticsDelivery& delivery = gd::AnalyticsDelivery::Current(); !delivery.url.empty()) {
#ifdef __EMSCRIPTEN__
      _queue = std::make_shared<gd::AnalyticsQueue>(gd::MakePreferencesQueueStore(),
                                                    gd::AnalyticsQueue::kMaxBrowserEvents);
#else
      _queue = std::make_shared<gd::AnalyticsQueue>(gd::MakeFileQueueStore(folder));
#endif
      _sink = std::make_shared<gd::AnalyticsLineFanOut>(
          std::vector<std::shared_ptr<gd::AnalyticsLineSink>>{_queue, _file});
      _sender = std::make_unique<gd::AnalyticsSender>(*_queue, delivery, gd::Services::httpTransport());
      gd::Log::Message("Analytics: events go to " + gd::LoggableUrl(delivery.url) + " (" +
                       std::to_string(_queue->size()) + " waiting from earlier runs)");
    }
    _eventClient = std::make_unique<gd::JsonLinesEventAnalytics>(_sink);
    _progression = std::make_unique<gd::JsonLinesProgressionAnalytics>(_sink);
  } else {
    _eventClient = std::make_unique<NoEventAnalytics>();
    _progression = std::make_unique<NoProgressionAnalytics>();
  }
  Subscribe();
  // The player record stays free of services: it announces the milestone and we report it.
  PlayerData::OnLevelCountReachedMilestone.Add(
      [] { Instance().InvokeEvent(AnalyticEventType::ON_LEVEL_COUNT_REACHED_MILESTONE); });
}

void AnalyticEventManager::FlushAnalytics() {
  if (_sender && gd::Engine::HasCurrent()) _sender->Flush();
}

void AnalyticEventManager::FlushAnalyticsAtExit(double seconds) {
  if (!_sender) return;
  _sender->FlushAtExit(seconds);
  if (_queue && !_queue->empty())
    gd::Log::Message("Analytics: " + std::to_string(_queue->size()) + " events wait for the next run");
}

void AnalyticEventManager::FlushAnalyticsKeepAlive() {
  if (_sender) _sender->FlushKeepAlive();
}

void AnalyticEventManager::SetClients(gd::EventAnalyticsClient* events, gd::ProgressionAnalyticsClient* progression) {
  _eventOverride = events;
  _progressionOverride = progression;
}

// [SECTION] the channel

void AnalyticEventManager::InvokeEvent(AnalyticEventType eventType) const { _analyticEvents.InvokeEvent(eventType); }

void AnalyticEventManager::SubscribeEvent(AnalyticEventType eventType, std::function<void()> callback) {
  _analyticEvents.SubscribeEvent(eventType, std::move(callback));
}

void AnalyticEventManager::Subscribe() {
  SubscribeEvent(AnalyticEventType::ON_GAME_START, [this] { OnGameStart(); });
  SubscribeEvent(AnalyticEventType::ON_LEVEL_FAILED, [this] { OnLevelFailed(); });
  SubscribeEvent(AnalyticEventType::ON_LEVEL_STARTED, [this] { OnLevelStarted(); });
  SubscribeEvent(AnalyticEventType::ON_LEVEL_SUCCEED, [this] { OnLevelSucceed(); });
  SubscribeEvent(AnalyticEventType::ON_LEVEL_FINISHED, [this] { OnLevelFinished(); });
  SubscribeEvent(AnalyticEventType::ON_LEVEL_RESTARTED, [this] { OnLevelRestarted(); });
  SubscribeEvent(AnalyticEventType::ON_CAR_SELECTED, [this] { OnCarSelected(); });
  SubscribeEvent(AnalyticEventType::ON_RUN_TRACK_COMPLETED, [this] { OnRunTrackCompleted(); });
  SubscribeEvent(AnalyticEventType::ON_RACE_TRACK_COMPLETED, [this] { OnRaceTrackCompleted(); });
  SubscribeEvent(AnalyticEventType::ON_LEVEL_COUNT_REACHED_MILESTONE, [this] { OnLevelCountReachedMilestone(); });
  // Nitrous use is reported too: the race controls raise it when nitrous is fired.
  SubscribeEvent(AnalyticEventType::ON_NITROUS_USED, [this] { OnNitrousButtonUsed(); });
}

// [SECTION] handlers

void AnalyticEventManager::OnGameStart() {
  _debugOverlay.Hide();
  Progression().GameStart();
}

void AnalyticEventManager::OnLevelStarted() {
  _gameStartTime = static_cast<float>(GameTime());
  ++_levelStartCount;
  EventClient().LogEvent(AnalyticsEventNames::LEVEL_STARTED, "level_started_by_session", _levelStartCount);
  const PlayerData& player = PlayerData::Instance();
  Progression().LevelStart(player.levelIndex, player.levelRetry);
}

void AnalyticEventManager::OnLevelFinished() {
  EventClient().LogEvent(AnalyticsEventNames::LEVEL_FINISHED, "finish_time",
                         GameTime() - static_cast<double>(_gameStartTime));
  const PlayerData& player = PlayerData::Instance();
  EventClient().LogEvent(AnalyticsEventNames::LEVEL_GENERATED, "generated_level_count", player.generatedLevelCount);
  Progression().LevelComplete(player.levelIndex, player.levelRetry);
  FlushAnalytics();  // a level's end
}

void AnalyticEventManager::OnLevelRestarted() {
  ++_levelRestartCount;
  EventClient().LogEvent(AnalyticsEventNames::LEVEL_RESTARTED, "level_restarted_by_session", _levelRestartCount);
  const PlayerData& player = PlayerData::Instance();
  Progression().LevelRestart(player.levelIndex, player.levelRetry);
  FlushAnalytics();  // a level's end, lost or begun again
}

void AnalyticEventManager::OnLevelSucceed() {
  ++_levelSuccessCount;
  EventClient().LogEvent(AnalyticsEventNames::LEVEL_SUCCEED, "level_succeed_by_session", _levelSuccessCount);
}

void AnalyticEventManager::OnLevelFailed() {
  ++_levelFailedCount;
  EventClient().LogEvent(AnalyticsEventNames::LEVEL_FAILED, "level_failed_by_session", _levelFailedCount);
  const PlayerData& player = PlayerData::Instance();
  Progression().LevelFail(player.levelIndex, player.levelRetry);
}

void AnalyticEventManager::OnCarSelected() {
  ++_carSelectionCount;
  EventClient().LogEvent(AnalyticsEventNames::CAR_SELECTED, "select_car", _carSelectionCount);
}

void AnalyticEventManager::OnRunTrackCompleted() {
  ++_runTrackCompletitionCount;
  EventClient().LogEvent(AnalyticsEventNames::RUN_TRACK_COMPLETED, "run_track_completed_by_session",
                         _runTrackCompletitionCount);
}

void AnalyticEventManager::OnRaceTrackCompleted() {
  ++_raceTrackCompletitionCount;
  EventClient().LogEvent(AnalyticsEventNames::RACE_TRACK_COMPLETED, "race_track_completed_by_session",
                         _raceTrackCompletitionCount);
}

void AnalyticEventManager::OnLevelCountReachedMilestone() {
  const PlayerData& player = PlayerData::Instance();
  std::chrono::duration<double> since = player.levelMilestoneReachDate - player.firstLogInDate;
  EventClient().LogEvent(AnalyticsEventNames::LEVEL_MILESTONE, "reached_level_milestone", since.count());
}

void AnalyticEventManager::OnNitrousButtonUsed() {
  ++_nitrousUseCount;
  EventClient().LogEvent(AnalyticsEventNames::NITROUS_USED, "nitrous_button_used", _nitrousUseCount);
}

void AnalyticEventManager::SendBenchmarkData(const BenchmarkData& benchmarkData) {
  std::string json = benchmarkData.ToJson();
  gd::Log::Message("Benchmark Data Send: " + json);
  EventClient().LogEvent(AnalyticsEventNames::BENCHMARK_COMPLETED, "benchmark", json);
}

}  // namespace game
