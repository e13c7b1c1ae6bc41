/*
 * Turns game events and money movements into analytics lines. Events raised on the channel reach
 * the handlers bound in Subscribe, which keep the session's counters and call the event and
 * progression clients; money, gate, run and race lines are built here as JSON and go straight to
 * the envelope. Both ways share one sink: a local file, joined by a send queue when a delivery
 * address is set. Without persistent preferences the envelope stays null and nothing is written. A
 * level's start must be reported before its run's end, because it sets the start time and clears
 * the refusal counts the end reads.
 */
#include "game/services/AnalyticEventManager.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/level/LevelEnumNames.h"
#include "game/level/LevelPoolManager.h"
#include "game/racing/RaceRecord.h"
#include "game/runner/CollectibleBase.h"
#include "game/runner/Gate.h"
#include "game/services/AnalyticsEventNames.h"
#include "platform/services/JsonText.h"
#include "game/services/PlayerSettings.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "platform/core/Log.h"
#include "platform/core/Url.h"
#include "platform/engine/Current.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Scene.h"
#include "platform/services/Services.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/time/Time.h"

namespace game {

namespace {
// The level as players count it, 1 first.
int LevelNumber(int index) { return index < std::numeric_limits<int>::max() ? index + 1 : index; }

// Scaled game time since the application started.
double GameTime() { return gd::HasCurrentEngine() ? gd::CurrentTime().time : 0.0; }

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

// Made on first use. _instance is still null while the constructor runs, so nothing called from
// there may come back through Instance(); the milestone callback does so only later, when it
// fires.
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
  // Only a persistent store has a folder to write to. Otherwise _envelope, _queue and _sender stay
  // null, and the methods below test for that.
  if (gd::PreferencesStore::HasCurrent() && gd::PreferencesStore::Current().persistent()) {
    std::filesystem::path folder = gd::PreferencesStore::Current().filePath().parent_path();
    _file = std::make_shared<gd::JsonLinesFile>(folder / kFileName);
    _sink = _file;
    if (const gd::AnalyticsDelivery& delivery = gd::AnalyticsDelivery::Current(); !delivery.url.empty()) {
#ifdef __EMSCRIPTEN__
      // The browser build keeps waiting events in the preferences, with a cap on their number; the
      // other builds keep them in the folder of the preferences file.
      _queue = std::make_shared<gd::AnalyticsQueue>(gd::MakePreferencesQueueStore(),
                                                    gd::AnalyticsQueue::kMaxBrowserEvents);
#else
      _queue = std::make_shared<gd::AnalyticsQueue>(gd::MakeFileQueueStore(folder));
#endif
      // From here each line goes to the queue for sending and to the local file. This has to
      // happen before the envelope is made, since the envelope is handed whatever _sink is at that
      // moment.
      _sink = std::make_shared<gd::AnalyticsLineFanOut>(
          std::vector<std::shared_ptr<gd::AnalyticsLineSink>>{_queue, _file});
      _sender = std::make_unique<gd::AnalyticsSender>(*_queue, delivery, gd::Services::httpTransport());
      gd::Log::Message("Analytics: events go to " + gd::LoggableUrl(delivery.url) + " (" +
                       std::to_string(_queue->size()) + " waiting from earlier runs)");
    }
    _envelope = std::make_shared<AnalyticsEnvelope>(_sink);
    _envelope->SetLevelNumber(LevelNumber(PlayerData::Instance().levelIndex));
    _eventClient = std::make_unique<gd::JsonLinesEventAnalytics>(_envelope);
    _progression = std::make_unique<gd::JsonLinesProgressionAnalytics>(_envelope);
  } else {
    // Clients that swallow their calls, so the handlers can report without asking whether anything
    // is recorded.
    _eventClient = std::make_unique<NoEventAnalytics>();
    _progression = std::make_unique<NoProgressionAnalytics>();
  }
  Subscribe();
  // The player record stays free of services: it announces the milestone and we report it.
  PlayerData::OnLevelCountReachedMilestone.Add(
      [] { Instance().InvokeEvent(AnalyticEventType::ON_LEVEL_COUNT_REACHED_MILESTONE); });
}

// Does nothing without a sender, a running engine or the player's analytics setting. Events not
// sent now stay in the queue.
void AnalyticEventManager::FlushAnalytics() {
  if (_sender && gd::HasCurrentEngine() && PlayerSettings::Instance().analytics()) _sender->Flush();
}

// The session's last line is written before the flush so that it can leave with the other waiting
// events. It is written before the setting is looked at, so switching analytics off stops the
// sending here, not this call.
void AnalyticEventManager::FlushAnalyticsAtExit(double seconds) {
  SessionEnd();
  if (!_sender || !PlayerSettings::Instance().analytics()) return;
  _sender->FlushAtExit(seconds);
  if (_queue && !_queue->empty())
    gd::Log::Message("Analytics: " + std::to_string(_queue->size()) + " events wait for the next run");
}

// Same order as at exit: the closing line first, then the flush. Unlike FlushAnalytics it does not
// ask for a running engine.
void AnalyticEventManager::FlushAnalyticsKeepAlive() {
  SessionEnd();
  if (_sender && PlayerSettings::Instance().analytics()) _sender->FlushKeepAlive();
}

// Empties the send queue only; lines already in the local file stay there.
void AnalyticEventManager::DiscardQueued() {
  if (!_queue || _queue->empty()) return;
  std::vector<gd::QueuedEvent> waiting = _queue->Front(_queue->size(), SIZE_MAX);
  // Guards the back() below, which needs at least one element.
  if (waiting.empty()) return;
  // Acknowledging the last event's sequence number drops the whole batch, as if it had been
  // delivered.
  _queue->Ack(waiting.back().seq);
  gd::Log::Message("Analytics: switched off; " + std::to_string(waiting.size()) + " waiting events thrown away");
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

// The callbacks hold this, and the channel that keeps them is a member of the same object. A new
// event type needs an entry here and one in the constructor's list.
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
  // finish_time and the run's duration are both measured from this moment, so it is taken before
  // anything is reported.
  _gameStartTime = static_cast<float>(GameTime());
  // Set before the first event, so that this level's lines carry its own number. The envelope
  // counts from 1 and the progression client gets the raw index: index 4 is level 5 in the
  // envelope and 4 in LevelStart.
  if (_envelope) _envelope->SetLevelNumber(LevelNumber(PlayerData::Instance().levelIndex));
  // The counter lives as long as the manager and is raised before it is sent, so the first level
  // started reports 1. The other counters work the same way.
  ++_levelStartCount;
  EventClient().LogEvent(AnalyticsEventNames::LEVEL_STARTED, "level_started_by_session", _levelStartCount);
  const PlayerData& player = PlayerData::Instance();
  Progression().LevelStart(player.levelIndex, player.levelRetry);
  ReportRunStart();
}

void AnalyticEventManager::OnLevelFinished() {
  // Scaled game time, so a stretch with time stopped does not count: started at 12.5 and finished
  // at 72.5 gives 60.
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

// Reports the success count only; the progression client hears of a completed level from
// OnLevelFinished.
void AnalyticEventManager::OnLevelSucceed() {
  ++_levelSuccessCount;
  EventClient().LogEvent(AnalyticsEventNames::LEVEL_SUCCEED, "level_succeed_by_session", _levelSuccessCount);
}

// No flush here, unlike OnLevelFinished and OnLevelRestarted.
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
  ReportRunEnd();
}

void AnalyticEventManager::OnRaceTrackCompleted() {
  ++_raceTrackCompletitionCount;
  EventClient().LogEvent(AnalyticsEventNames::RACE_TRACK_COMPLETED, "race_track_completed_by_session",
                         _raceTrackCompletitionCount);
  ReportRaceResult();
}

void AnalyticEventManager::OnLevelCountReachedMilestone() {
  const PlayerData& player = PlayerData::Instance();
  // The conversion to duration<double> gives seconds whatever the clock's own tick is: 90 minutes
  // become 5400. Both dates must be set before the milestone is announced.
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

// [SECTION] economy and timing

namespace {
// Rounds to thousandths, 1.23456 to 1.235. JSON has no infinity or NaN, so a time that is not
// finite becomes -1.
double Milli(double seconds) { return std::isfinite(seconds) ? std::round(seconds * 1000) / 1000 : -1; }

// Searches the scene on each call. Null without an engine or without a pool manager in the scene,
// so callers test the result.
LevelPoolManager* Pools() {
  return gd::HasCurrentEngine() ? gd::CurrentScene().FindObjectOfType<LevelPoolManager>(true) : nullptr;
}
}  // namespace

void AnalyticEventManager::WriteGameLine(std::string_view name, const nlohmann::ordered_json& fields) {
  if (!_envelope) return;
  nlohmann::ordered_json line;
  line["time"] = gd::AnalyticsTimestampNow();
  line["client"] = "game";
  line["name"] = name;
  // The keys keep their insertion order, so time, client and name lead the line. A field with one
  // of those names would replace its value.
  for (const auto& [key, value] : fields.items()) line[key] = value;
  // Indent -1 keeps the object on one line, as a file of one event per line needs. With the
  // replace handler, invalid UTF-8 in a text becomes a replacement character instead of an
  // exception.
  _envelope->WriteLine(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

namespace {
// ,"key":value in a game line's kept text.
void Key(std::string& line, std::string_view key) {
  // The comma is written unconditionally, so a member can only follow one already in the line, as
  // BeginGameLine guarantees. The key is not escaped: pass plain literals only.
  line += ",\"";
  line += key;
  line += "\":";
}
void Member(std::string& line, std::string_view key, std::string_view text) {
  Key(line, key);
  gd::json_text::AppendString(line, text);
}
void Member(std::string& line, std::string_view key, int value) {
  Key(line, key);
  gd::json_text::AppendInt(line, value);
}
void Member(std::string& line, std::string_view key, double value) {
  Key(line, key);
  gd::json_text::AppendDouble(line, value);
}
// An enumeration by its name, as ToString names it, without making a string.
template <class E>
void NameMember(std::string& line, std::string_view key, E value) {
  for (auto& [name, v] : Names(E{}))
    if (v == value) return Member(line, key, std::string_view(name));
  // A value with no name is written as its number in quotes, 42 as "42", so the field is a string
  // either way.
  Key(line, key);
  line += '"';
  gd::json_text::AppendInt(line, static_cast<std::int64_t>(value));
  line += '"';
}
}  // namespace

// Starts a line in the shared _line buffer, reusing its storage, and leaves the object open. One
// line at a time: finish with EndGameLine before beginning another, or the first is lost.
std::string& AnalyticEventManager::BeginGameLine(std::string_view name) {
  _line.assign("{\"time\":");
  gd::json_text::AppendTimestampNow(_line);
  _line += ",\"client\":\"game\",\"name\":";
  gd::json_text::AppendString(_line, name);
  return _line;
}

// Uses _envelope without a test, so each caller checks it before beginning a line.
void AnalyticEventManager::EndGameLine() {
  _line += '}';
  _envelope->WriteLine(_line);
}

void AnalyticEventManager::MoneyLine(std::string_view name, std::string_view key, std::string_view what, int amount) {
  if (!_envelope) return;
  std::string& line = BeginGameLine(name);
  Member(line, key, what);
  Member(line, "amount", amount);
  // Read at the time of the call, so report a movement after the money has changed, as the
  // pick-ups do.
  Member(line, "balance", PlayerData::Instance().money);
  EndGameLine();
}

void AnalyticEventManager::MoneyEarned(std::string_view source, int amount) {
  MoneyLine("money_earned", "origin", source, amount);
}

void AnalyticEventManager::MoneySpent(std::string_view sink, int amount) { MoneyLine("money_spent", "sink", sink, amount); }

void AnalyticEventManager::GateRefused(const Gate& gate) {
  if (LevelPoolManager* pools = Pools()) {
    const std::vector<Gate*>& gates = pools->gates();
    // Counts sit at the same index as the gate in the pool's list. The list may have grown since
    // the level started; resizing keeps the old counts and gives new gates 0.
    _gateRefusals.resize(gates.size(), 0);
    for (std::size_t i = 0; i < gates.size(); ++i)
      if (gates[i] == &gate) ++_gateRefusals[i];
  }
  // Tested only after the counting, so refusals are counted even when no line can be written.
  if (!_envelope) return;
  std::string& line = BeginGameLine("gate_refused");
  NameMember(line, "part", gate.CurrentCarPieceType());
  Member(line, "price", static_cast<double>(gate.Price()));
  Member(line, "balance", LevelData::Instance().Balance());
  EndGameLine();
}

void AnalyticEventManager::CarChosen(int carId, int keys) {
  // A car that cost no keys gets only the car_chosen line. keysLeft is the key count at the time
  // of the call, so the keys must already have been taken off.
  if (keys > 0) WriteGameLine("keys_spent", {{"amount", keys}, {"sink", "car"}, {"car", carId}});
  WriteGameLine("car_chosen", {{"car", carId}, {"keys", keys}, {"keysLeft", PlayerData::Instance().keyCount}});
}

void AnalyticEventManager::SessionEnd() {
  // Unscaled time, unlike the level and run durations, so pauses and slow motion count in full.
  double seconds = gd::HasCurrentEngine() ? gd::CurrentTime().unscaledTime : 0.0;
  WriteGameLine("session_end", {{"duration", Milli(seconds)}, {"levelsStarted", _levelStartCount}});
}

// What the run offers, counted as the level starts (every pick-up and gate of the level is out of the pool then).
void AnalyticEventManager::ReportRunStart() {
  int money = 0, keys = 0, gates = 0;
  double gatePrices = 0;
  if (LevelPoolManager* pools = Pools()) {
    for (const CollectibleBase* c : pools->collectibleBases()) {
      // The pool's list also holds pick-ups that are not in this level. Reductive ones match
      // neither test below, so they do not lower the total: money worth 10 and 25, a reductive 20
      // and one key give 35 and 1.
      if (!c->Active()) continue;
      if (c->CollectibleType() == CollectibleType::NUTRITIVE) money += c->Value();
      if (c->CollectibleType() == CollectibleType::KEY) ++keys;
    }
    for (const Gate* g : pools->gates())
      if (g->Active()) ++gates, gatePrices += g->Price();
    // One zero per gate, in the order GateRefused and ReportRunEnd index by; refusals of the
    // previous attempt end here.
    _gateRefusals.assign(pools->gates().size(), 0);
  }
  WriteGameLine("run_start", {{"moneyAvailable", money},
                              {"keysAvailable", keys},
                              {"gates", gates},
                              {"gatePrices", gatePrices},
                              {"money", PlayerData::Instance().money},
                              {"attempt", PlayerData::Instance().levelRetry}});
}

// The run's end: its duration, then one line per gate of the level, bought or skipped.
void AnalyticEventManager::ReportRunEnd() {
  if (!_envelope) return;
  const LevelData& level = LevelData::Instance();
  {
    // The block ends this line, and its reference to the shared buffer, before the gates below
    // reuse it.
    std::string& line = BeginGameLine("run_end");
    Member(line, "duration", Milli(GameTime() - static_cast<double>(_gameStartTime)));
    Member(line, "moneyCollected", level.LevelBalance());
    Member(line, "money", PlayerData::Instance().money);
    Member(line, "keys", PlayerData::Instance().keyCount);
    EndGameLine();
  }
  LevelPoolManager* pools = Pools();
  if (!pools) return;
  const std::vector<Gate*>& gates = pools->gates();
  for (std::size_t i = 0; i < gates.size(); ++i) {
    const Gate& gate = *gates[i];
    // A sold gate must still be active at this point to be reported; one already back in the pool
    // gets no line.
    if (!gate.Active()) continue;
    const auto* box = gate.GetComponent<gd::BoxCollider>();
    // A gate without a box collider counts as skipped.
    const bool bought = box && !box->isTrigger();  // a sold gate stops being a trigger
    std::string& line = BeginGameLine("gate");
    Member(line, "action", std::string_view(bought ? "bought" : "skipped"));
    NameMember(line, "part", gate.CurrentCarPieceType());
    NameMember(line, "quality", gate.PieceQuality());
    NameMember(line, "brand", gate.PieceBrand());
    Member(line, "price", static_cast<double>(gate.Price()));
    Member(line, "value", static_cast<double>(gate.Value()));
    // The bounds test covers gates added to the pool after the counts were last sized; they report
    // 0.
    Member(line, "refusals", i < _gateRefusals.size() ? _gateRefusals[i] : 0);
    EndGameLine();
  }
}

// At the line: the result, the margin in seconds (negative: lost by), the race's duration and each upshift's
// lateness against the moment the buttons allowed it.
void AnalyticEventManager::ReportRaceResult() {
  const RaceRecord& record = RaceRecord::Current();
  // Without a started race there is no record to sum up, so no line is written.
  if (!record.started || !_envelope) return;
  const bool won = LevelData::Instance().IsLevelCompleted;
  const RaceSummary summary = Summarise(record, won);
  std::string& line = BeginGameLine("race_result");
  Member(line, "outcome", std::string_view(won ? "won" : "lost"));
  // The sign carries the outcome: a summary margin of 0.42 is sent as 0.42 when won and -0.42 when
  // lost.
  Member(line, "margin", Milli(won ? summary.margin : -summary.margin));
  Member(line, "duration", Milli(summary.playerTime));
  Member(line, "opponentTime", Milli(summary.opponentTime));
  Member(line, "lateShiftCost", Milli(summary.coach.lateShiftCost));
  line += ",\"shiftLateness\":[";
  float ready = 0;  // when the buttons were back for the next upshift
  std::size_t gear = 0;
  for (const ShiftRequest& request : record.requests) {
    // Downshifts are passed over without advancing gear. The size test keeps times[gear] below in
    // range and ends the list once the gears run out.
    if (!request.up || gear >= record.player.times.size()) continue;
    // gear rises with each number written, so it also tells whether a comma is due.
    if (gear > 0) line += ',';
    gd::json_text::AppendDouble(line, Milli(std::max(0.0f, request.at - ready)));
    // If the buttons take 0.5 s to return, an upshift at 2.0 makes ready 2.5, and the next at 2.8
    // is 0.3 late. One at 2.3 would count as 0 late, and the following wait would run from 2.5,
    // not 2.3. The first upshift is measured from 0.
    ready = std::max(request.at, ready) + ButtonsBackAfter(record.player.times[gear]);
    ++gear;
  }
  line += ']';
  line += ",\"nitrous\":";
  // Written by hand because a bool given to Member would pick the int overload and come out as 1
  // or 0.
  line += record.nitrous.used ? "true" : "false";
  EndGameLine();
}

}  // namespace game
