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
// Every line carries the envelope (AnalyticsEnvelope: versions, platform, device, source, sequence, level number)
// and none is kept while the player's analytics switch is off.
//
// Beside the named events, the manager reports the economy and the timing of each level as lines of the client
// "game" (docs/analytics.md): money earned by source and spent by sink, each gate of the run bought or skipped
// with its part and price, keys spent and the car chosen, the race's result with its margin and each shift's
// lateness, and the run, race and session durations.
//
// Who raises what: the player character (level started / finished / restarted, run and race track completed), the
// result platform (car selected), the race controls (nitrous used), the menus' claim (level succeed / failed), the
// start-up (game start). The level milestone comes from PlayerData::OnLevelCountReachedMilestone.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "game/base/EventManager.h"
#include "game/base/GameStatics.h"
#include "game/services/AnalyticEventType.h"
#include "game/services/AnalyticsEnvelope.h"
#include "game/services/BenchmarkData.h"
#include "platform/services/AnalyticsClients.h"
#include "platform/services/AnalyticsQueue.h"
#include "platform/services/AnalyticsSender.h"

namespace game {

class Gate;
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
  gd::AnalyticsLineSink* lineSink() const { return _envelope.get(); }
  // The delivery to the collector (gd::AnalyticsDelivery): nullptr when no collector is set.
  gd::AnalyticsQueue* queue() const { return _queue.get(); }
  gd::AnalyticsSender* sender() const { return _sender.get(); }
  // Starts sending what is queued (each level's end calls it); nothing without a collector.
  void FlushAnalytics();
  // At exit: sends on this thread for at most `seconds`; what is left waits on disk for the next run.
  void FlushAnalyticsAtExit(double seconds = 5);
  // The page is being hidden: a keep-alive request the browser finishes on its own.
  void FlushAnalyticsKeepAlive();
  // The player switched analytics off: what waits for the collector is thrown away, unsent.
  void DiscardQueued();
  AnalyticsEnvelope* envelope() const { return _envelope.get(); }

  // [SECTION] economy and timing: lines of the client "game"
  // `source` (the line's "origin"): "pickup" or "win_bonus"; `sink`: "gate" or "reductive_pickup".
  void MoneyEarned(std::string_view source, int amount);
  void MoneySpent(std::string_view sink, int amount);
  // The runner could not pay for a gate and was pushed back.
  void GateRefused(const Gate& gate);
  // A ring was paid for: its keys and the car it chose.
  void CarChosen(int carId, int keys);
  // At exit or when the page is hidden: the seconds of this run of the program so far.
  void SessionEnd();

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

  // One line of the client "game": time, client, name, then `fields` in order.
  void WriteGameLine(std::string_view name, const nlohmann::ordered_json& fields);
  // The same line for the frequent ones (money, a refused gate), written into a kept text: a money change on a
  // pick-up takes nothing from the heap. Begin returns the text after the name; End closes it and sends it.
  std::string& BeginGameLine(std::string_view name);
  void EndGameLine();
  // money_earned / money_spent: where from or to (under `key`), the amount, the balance after it.
  void MoneyLine(std::string_view name, std::string_view key, std::string_view what, int amount);
  void ReportRunStart();
  void ReportRunEnd();
  void ReportRaceResult();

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
  std::shared_ptr<AnalyticsEnvelope> _envelope;
  std::vector<int> _gateRefusals;  // per gate of the pool, this run's refusals
  std::string _line;                // the frequent lines' text, kept between them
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
