// Turns game moments into analytics reports. Other parts raise a typed event on this channel; the handlers count the
// moment for this run of the application and report it to the event-analytics client (one named parameter per
// event) and the progression client (level number and attempt, read from the player record when the handler runs).
//
//   AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_LEVEL_STARTED);
//
// Clients: by default both write JSON lines to "analytics.jsonl" in the data folder (the folder of the current
// preferences store); with an in-memory store nothing is kept. When a collector is set (gd::AnalyticsDelivery) the
// same lines also go to a delivery queue in the data folder (localStorage in the browser) that a sender posts to
// it: at each level's end, at exit and when the page is hidden. Tests put fakes in with SetClients.
//
// Who raises what: the player character (level started / finished / restarted, run and race track completed), the
// result platform (car selected), the race controls (nitrous used), the menus' claim (level succeed / failed), the
// start-up (game start). The level milestone comes from PlayerData::OnLevelCountReachedMilestone.
#pragma once

#include <memory>

#include "game/base/EventManager.h"
#include "game/base/GameStatics.h"
#include "game/services/AnalyticEventType.h"
#include "game/services/BenchmarkData.h"
#include "platform/services/AnalyticsClients.h"
#include "platform/services/AnalyticsQueue.h"
#include "platform/services/AnalyticsSender.h"

namespace game {

using AnalyticEvent = GameEvent<AnalyticEventType>;

class AnalyticEventManager {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  // The instance, made on first use.
  static AnalyticEventManager& Instance();

  // Raises the event of that type; a type without subscribers (or without an event) does nothing.
  void InvokeEvent(AnalyticEventType eventType) const;
  // Logs "Benchmark Data Send: <json>" and sends "benchmark_completed" with the JSON as a string parameter.
  void SendBenchmarkData(const BenchmarkData& benchmarkData);
  // Counts and sends "nitrous-used"; attached to ON_NITROUS_USED.
  void OnNitrousButtonUsed();

  // Replaces the clients (tests); nullptr for either gives back the JSON-lines client of the data folder.
  void SetClients(gd::EventAnalyticsClient* events, gd::ProgressionAnalyticsClient* progression);
  // The JSON-lines file, or nullptr when the preferences are in memory only.
  const gd::JsonLinesFile* file() const { return _file.get(); }
  // Where every line goes (the file, and the delivery queue when a collector is set); nullptr with in-memory
  // preferences. The headless host writes its bot's level reports here too.
  gd::AnalyticsLineSink* lineSink() const { return _sink.get(); }
  // The delivery to the collector (gd::AnalyticsDelivery): nullptr when no collector is set.
  gd::AnalyticsQueue* queue() const { return _queue.get(); }
  gd::AnalyticsSender* sender() const { return _sender.get(); }
  // Starts sending what is queued (each level's end calls it); nothing without a collector.
  void FlushAnalytics();
  // At exit: sends on this thread for at most `seconds`; what is left waits on disk for the next run.
  void FlushAnalyticsAtExit(double seconds = 5);
  // The page is being hidden: a keep-alive request the browser finishes on its own.
  void FlushAnalyticsKeepAlive();
  const gd::AnalyticsDebugOverlay& debugOverlay() const { return _debugOverlay; }
  const EventManager<AnalyticEventType>& events() const { return _analyticEvents; }

  // The counters of this run.
  int levelStartCount() const { return _levelStartCount; }
  int levelRestartCount() const { return _levelRestartCount; }
  int levelSuccessCount() const { return _levelSuccessCount; }
  int levelFailedCount() const { return _levelFailedCount; }
  int carSelectionCount() const { return _carSelectionCount; }
  int runTrackCompletitionCount() const { return _runTrackCompletitionCount; }
  int raceTrackCompletitionCount() const { return _raceTrackCompletitionCount; }
  int nitrousUseCount() const { return _nitrousUseCount; }
  float gameStartTime() const { return _gameStartTime; }

  AnalyticEventManager(const AnalyticEventManager&) = delete;
  AnalyticEventManager& operator=(const AnalyticEventManager&) = delete;

 private:
  AnalyticEventManager();
  void SubscribeEvent(AnalyticEventType eventType, std::function<void()> callback);
  void Subscribe();

  void OnGameStart();
  void OnLevelFailed();
  void OnLevelStarted();
  void OnLevelSucceed();
  void OnLevelFinished();
  void OnLevelRestarted();
  void OnCarSelected();
  void OnRunTrackCompleted();
  void OnRaceTrackCompleted();
  void OnLevelCountReachedMilestone();

  gd::EventAnalyticsClient& EventClient() { return _eventOverride ? *_eventOverride : *_eventClient; }
  gd::ProgressionAnalyticsClient& Progression() { return _progressionOverride ? *_progressionOverride : *_progression; }

  EventManager<AnalyticEventType> _analyticEvents;
  float _gameStartTime = 0;
  int _runTrackCompletitionCount = 0;
  int _raceTrackCompletitionCount = 0;
  int _carSelectionCount = 0;
  int _levelRestartCount = 0;
  int _levelSuccessCount = 0;
  int _levelFailedCount = 0;
  int _levelStartCount = 0;
  int _nitrousUseCount = 0;

  std::shared_ptr<gd::JsonLinesFile> _file;
  std::shared_ptr<gd::AnalyticsQueue> _queue;
  std::shared_ptr<gd::AnalyticsLineSink> _sink;
  std::unique_ptr<gd::AnalyticsSender> _sender;
  std::unique_ptr<gd::EventAnalyticsClient> _eventClient;
  std::unique_ptr<gd::ProgressionAnalyticsClient> _progression;
  gd::EventAnalyticsClient* _eventOverride = nullptr;
  gd::ProgressionAnalyticsClient* _progressionOverride = nullptr;
  gd::AnalyticsDebugOverlay _debugOverlay;

  static inline std::unique_ptr<AnalyticEventManager> _instance;
  static inline StaticReset _reset{[] { _instance.reset(); }};
};

}  // namespace game
