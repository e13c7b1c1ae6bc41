#include "game/services/RemoteConfigManager.h"

#include <charconv>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "game/base/CallTrace.h"
#include "game/state/GameConfig.h"
#include "game/state/NameFields.h"
#include "platform/core/Log.h"
#include "platform/services/Services.h"

namespace game {
namespace {

enum class ReadAs { Double, Long, Bool };

// One remote key: how the service's value is read, which configuration field it overwrites and the values that
// make sense for it (docs/remote-settings.md); a value outside them is refused and the field keeps its own.
struct RemoteKey {
  const char* key;
  ReadAs type;
  float GameConfig::*floatField = nullptr;
  int GameConfig::*intField = nullptr;  // neither: the key is use_vibration
  double min = 0;
  double max = 0;
};

constexpr RemoteKey Float(const char* key, float GameConfig::*field, double min, double max) {
  return {key, ReadAs::Double, field, nullptr, min, max};
}
constexpr RemoteKey Int(const char* key, int GameConfig::*field, double min, double max) {
  return {key, ReadAs::Long, nullptr, field, min, max};
}

// Registration order: the NameFields table's order. The table leaves the circular speed and the ring's trigger
// time without a default, which would write 0 into them whenever the service lacks them (a frozen walk on the
// result platform, a division by zero in the rings); they get their current values like the others.
const RemoteKey kRegistration[] = {
    Float(NameFields::CHARACTER_FORWARD_SPEED, &GameConfig::characterForwardSpeed, 0.5, 50),
    Float(NameFields::CHARACTER_SWIPE_SPEED, &GameConfig::characterSwipeSpeed, 1, 400),
    Float(NameFields::CHARACTER_CIRCULAR_SPEED, &GameConfig::characterCircularSpeed, 0.5, 50),
    Int(NameFields::CURRENT_CHARACTER_MODEL, &GameConfig::currentCharacterModel, 0, 100),
    {NameFields::USE_VIBRATION, ReadAs::Bool},
    Int(NameFields::VIBRATION_SHORT, &GameConfig::vibrationShort, 0, 5000),
    Int(NameFields::VIBRATION_MIDDLE, &GameConfig::vibrationMiddle, 0, 5000),
    Int(NameFields::VIBRATION_LONG, &GameConfig::vibrationLong, 0, 5000),
    Int(NameFields::VIBRATION_MAXI, &GameConfig::vibrationMaxi, 0, 5000),
    Int(NameFields::VIBRATION_ULTRA, &GameConfig::vibrationUltra, 0, 5000),
    Float(NameFields::LEVEL_DIFFICULTY_MULTIPLIER, &GameConfig::levelDifficultyMultiplier, 0, 100),
    Float(NameFields::LEVEL_LENGTH_MULTIPLIER, &GameConfig::levelLengthMultiplier, 0, 100),
    Float(NameFields::CAR_SELECTOR_TRIGGER_DURATION, &GameConfig::carSelectorTriggerDuration, 0.1, 60),
    Int(NameFields::COLLECTIBLE_VALUE, &GameConfig::collectibleValue, 1, 100000),
};

// Write order: the table's order, except that the length multiplier comes before the difficulty multiplier.
const char* const kWriteOrder[] = {
    NameFields::CHARACTER_FORWARD_SPEED,      NameFields::CHARACTER_SWIPE_SPEED,
    NameFields::CHARACTER_CIRCULAR_SPEED,     NameFields::CURRENT_CHARACTER_MODEL,
    NameFields::USE_VIBRATION,                NameFields::VIBRATION_SHORT,
    NameFields::VIBRATION_MIDDLE,             NameFields::VIBRATION_LONG,
    NameFields::VIBRATION_MAXI,               NameFields::VIBRATION_ULTRA,
    NameFields::LEVEL_LENGTH_MULTIPLIER,      NameFields::LEVEL_DIFFICULTY_MULTIPLIER,
    NameFields::CAR_SELECTOR_TRIGGER_DURATION, NameFields::COLLECTIBLE_VALUE,
};

// A 64-bit integer keeps its low 32 bits.
int LowBits(std::int64_t v) { return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v))); }

// Shortest text that reads back as the same double ("8", "1.5", "0.1").
std::string DoubleText(double v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

const RemoteKey* Find(std::string_view key) {
  for (const RemoteKey& k : kRegistration)
    if (key == k.key) return &k;
  return nullptr;
}

std::string BoundText(double v) {
  return v == static_cast<double>(static_cast<long long>(v)) ? std::to_string(static_cast<long long>(v)) : DoubleText(v);
}

std::string RangeText(const RemoteKey& k) { return BoundText(k.min) + " to " + BoundText(k.max); }

}  // namespace

gd::ValueKinds RemoteConfigManager::ValueKinds() {
  gd::ValueKinds kinds;
  for (const RemoteKey& k : kRegistration)
    kinds[k.key] = k.type == ReadAs::Bool   ? gd::ValueKind::Bool
                   : k.type == ReadAs::Long ? gd::ValueKind::Integer
                                            : gd::ValueKind::Number;
  return kinds;
}

std::string RemoteConfigManager::RangeProblem(std::string_view key, const gd::RemoteValue& value) {
  const RemoteKey* k = Find(key);
  if (!k || k->type == ReadAs::Bool) return {};
  // Whole numbers are judged as they would be stored: their low 32 bits.
  double v = k->type == ReadAs::Long ? static_cast<double>(LowBits(value.asLong)) : value.asDouble;
  if (v >= k->min && v <= k->max) return {};
  std::string shown = k->type == ReadAs::Long ? std::to_string(LowBits(value.asLong)) : DoubleText(value.asDouble);
  return "\"" + std::string(key) + "\": " + shown + " is outside " + RangeText(*k);
}

RemoteConfigManager& RemoteConfigManager::Instance() {
  if (!instance) instance.reset(new RemoteConfigManager());
  return *instance;
}

RemoteConfigManager::RemoteConfigManager()
    : _client(gd::Services::CreateRemoteSettingsClient()), _messaging(gd::Services::CreateMessagingClient()) {
  ++_constructed;
  CallTrace::Record("RemoteConfigManager()");
  (void)Start();
}

// The clients go first: they abandon their running operations, so nothing resumes into this object afterwards.
RemoteConfigManager::~RemoteConfigManager() {
  _client.reset();
  _messaging.reset();
}

gd::Task<> RemoteConfigManager::Start() {
  gd::AsyncResult<gd::DependencyStatus> check = co_await _client->CheckDependencies();
  gd::DependencyStatus status = check.IsCompleted() ? check.value : gd::DependencyStatus::UnavailableOther;
  if (status != gd::DependencyStatus::Available) {
    gd::Log::Error(std::string("Could not resolve all remote-settings dependencies: ") +
                   gd::DependencyStatusName(status));
    co_return;
  }
  gd::Async<> fetch = InitializeRemoteSettings();
  gd::AsyncResult<> ended = co_await fetch;
  FetchComplete(ended);
}

gd::Async<> RemoteConfigManager::InitializeRemoteSettings() {
  GameConfig& config = GameConfig::Instance();
  gd::RemoteDefaults defaults;
  for (const RemoteKey& k : kRegistration) {
    if (k.floatField)
      defaults.emplace_back(k.key, config.*k.floatField);
    else if (k.intField)
      defaults.emplace_back(k.key, config.*k.intField);
    else
      defaults.emplace_back(k.key, config.UseVibration());
  }
  (void)_client->SetDefaults(defaults);  // not awaited: the defaults are in effect at once
  gd::Log::Message("RemoteConfig configured and ready!");
  gd::Log::Message("Fetching data...");
  _isInitialized = true;
  // A cache expiration of zero: the service is always asked afresh.
  gd::Async<> fetch = _client->Fetch(0);
  _messaging->SubscribeTokenReceived(
      [this](const void* sender, const gd::TokenReceivedEvent& e) { OnTokenReceived(sender, e); });
  _messaging->SubscribeMessageReceived(
      [this](const void* sender, const gd::MessageReceivedEvent& e) { OnMessageReceived(sender, e); });
  return fetch;
}

void RemoteConfigManager::FetchComplete(const gd::AsyncResult<>& fetch) {
  if (fetch.IsCanceled())
    gd::Log::Message("Fetch canceled.");
  else if (fetch.IsFaulted())
    gd::Log::Message("Fetch encountered an error.");
  else if (fetch.IsCompleted())
    gd::Log::Message("Fetch completed.");

  const gd::FetchInfo& info = _client->Info();
  switch (info.lastFetchStatus) {
    case gd::LastFetchStatus::Success:
      (void)_client->Activate();  // not awaited: the fetched values are active at once
      SetConfigs();
      break;
    case gd::LastFetchStatus::Pending:
      gd::Log::Message("Latest Fetch call still pending.");
      break;
    case gd::LastFetchStatus::Failure:
      switch (info.lastFetchFailureReason) {
        case gd::FetchFailureReason::Throttled:
          gd::Log::Message("Fetch throttled until " + gd::FormatDateTime(info.throttledEndTime));
          break;
        case gd::FetchFailureReason::Error:
          gd::Log::Message("Fetch failed for unknown reason");
          break;
        case gd::FetchFailureReason::Invalid:
          break;
      }
      break;
  }
}

void RemoteConfigManager::SetConfigs() {
  if (!_isInitialized) return;
  GameConfig& config = GameConfig::Instance();
  std::string refused;
  std::set<std::string_view> refusedKeys;
  for (const char* key : kWriteOrder) {
    const RemoteKey& k = *Find(key);
    gd::RemoteValue v = _client->GetValue(k.key);
    if (std::string problem = RangeProblem(k.key, v); !problem.empty()) {
      refused += (refused.empty() ? "" : "; ") + problem;
      refusedKeys.insert(k.key);
      continue;  // the field keeps its value
    }
    if (k.floatField)
      config.*k.floatField = static_cast<float>(v.asDouble);
    else if (k.intField)
      config.*k.intField = LowBits(v.asLong);
    else
      config.SetUseVibration(v.asBool);
  }
  if (!refused.empty()) gd::Log::Error("Remote settings: refused, the configuration keeps its value: " + refused);
  LogDatas(*_client, refusedKeys);
}

void RemoteConfigManager::LogDatas(const gd::RemoteSettingsClient& client,
                                   const std::set<std::string_view>& refusedKeys) {
  std::string text = "Fetched Datas: \n";
  const GameConfig& config = GameConfig::Instance();
  for (const char* key : kWriteOrder) {
    const RemoteKey& k = *Find(key);
    if (refusedKeys.count(k.key)) {
      // The line shows what is in force: the configuration's own value, not the one refused.
      const std::string kept = k.floatField ? DoubleText(config.*k.floatField)
                               : k.intField ? std::to_string(config.*k.intField)
                                            : std::string(config.UseVibration() ? "True" : "False");
      text += std::string(k.key) + ": " + kept + " || Refused, the configuration keeps its value\n";
      continue;
    }
    gd::RemoteValue v = client.GetValue(k.key);
    std::string value;
    if (k.type == ReadAs::Bool)
      value = v.asBool ? "True" : "False";
    else if (k.type == ReadAs::Double || std::string_view(k.key) == NameFields::CURRENT_CHARACTER_MODEL)
      value = DoubleText(v.asDouble);
    else
      value = std::to_string(v.asLong);
    text += std::string(k.key) + ": " + value + " || Fetch completed successfully!\n";
  }
  gd::Log::Message(text);
}

// The token is a credential of this install; it never goes to the log.
void RemoteConfigManager::OnTokenReceived(const void*, const gd::TokenReceivedEvent&) {
  gd::Log::Message("Received a registration token for push messages");
}

void RemoteConfigManager::OnMessageReceived(const void*, const gd::MessageReceivedEvent& e) {
  gd::Log::Message("Received a new message from: " + e.message.from);
}

}  // namespace game
