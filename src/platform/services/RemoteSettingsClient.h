// The remote-settings client: tuning values (key -> number or boolean) that a service may override without a new
// build. The game hands it defaults, asks for a fetch, activates what arrived and looks values up by key.
//
// Values are looked up in this order: the activated fetched value, the default, else zero / false. Every call is
// made on the main thread; the asynchronous ones finish there too (see Async.h). Activation and defaults take
// effect at once, so a look-up right after requesting them already sees them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/services/Async.h"

namespace gd {

// [SECTION] types

// What the dependency check found. Everything but Available means the service cannot be used in this run.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,  // the source is set but cannot be used (an unknown scheme, ...)
  UnavailableMissing,  // no source is set
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,  // the build lacks what the source needs (an HTTP client)
};
const char* DependencyStatusName(DependencyStatus status);

enum class LastFetchStatus { Success, Failure, Pending };
// Invalid: the service answered with a document that is not usable (malformed, wrong value types).
// Throttled: the service asked us to come back later. Error: it could not be reached or answered with an error.
enum class FetchFailureReason { Invalid, Throttled, Error };
const char* LastFetchStatusName(LastFetchStatus status);
const char* FetchFailureReasonName(FetchFailureReason reason);

struct FetchInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;               // pending until a fetch has ended
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;  // meaningful only after a failure
  std::chrono::system_clock::time_point throttledEndTime{};  // after a throttled failure: when to ask again
};

enum class ValueSource { Static, Default, Remote };

// One value, readable in the three types the game asks for.
struct RemoteValue {
  double asDouble = 0;
  std::int64_t asLong = 0;
  bool asBool = false;
  ValueSource source = ValueSource::Static;

  static RemoteValue FromDouble(double v, ValueSource source);
  static RemoteValue FromLong(std::int64_t v, ValueSource source);
  // An integer above the signed 64-bit range keeps its bit pattern (so its low 32 bits are the number's).
  static RemoteValue FromUnsigned(std::uint64_t v, ValueSource source);
  static RemoteValue FromBool(bool v, ValueSource source);
};

using RemoteDefault = std::variant<bool, int, float>;
using RemoteDefaults = std::vector<std::pair<std::string, RemoteDefault>>;
using RemoteValues = std::map<std::string, RemoteValue, std::less<>>;

// The kind a fetched value must have for a key that has a default: a boolean, a whole number or any number.
enum class ValueKind { Bool, Integer, Number };
using ValueKinds = std::map<std::string, ValueKind, std::less<>>;

// Reads a settings document: one JSON object of key -> number or boolean. A value whose kind does not fit its key's
// default, or that is no number or boolean at all, makes the whole document unusable. False with `error` naming
// `where` and every offending key.
bool ParseRemoteDocument(std::string_view text, std::string_view where, const ValueKinds& kinds, RemoteValues& out,
                         std::string& error);

// Local date and time as "2024-05-01 14:03:59".
std::string FormatDateTime(std::chrono::system_clock::time_point t);

// [SECTION] the client

class RemoteSettingsClient {
 public:
  RemoteSettingsClient() = default;
  RemoteSettingsClient(const RemoteSettingsClient&) = delete;
  RemoteSettingsClient& operator=(const RemoteSettingsClient&) = delete;
  // Abandons every operation it handed out, so nobody is resumed into a caller that went away with it.
  virtual ~RemoteSettingsClient();

  // Whether the service can be used at all in this run.
  virtual Async<DependencyStatus> CheckDependencies() = 0;
  // Replaces the defaults (in effect at once).
  virtual Async<> SetDefaults(const RemoteDefaults& defaults);
  // Asks the service for its values. Completes when they arrived; faults when the fetch failed (Info says why).
  // With a positive `cacheExpirationSeconds`, a successful fetch younger than that is reused without asking.
  virtual Async<> Fetch(double cacheExpirationSeconds) = 0;
  const FetchInfo& Info() const { return _info; }
  // Makes the last fetched values the active ones (at once). The result is true when there were new values.
  virtual Async<bool> Activate();
  RemoteValue GetValue(std::string_view key) const;

 protected:
  // Remembers `op` so the destructor can abandon it; returns it.
  template <class T>
  Async<T> Track(Async<T> op) {
    _handedOut.push_back([op] { op.Abandon(); });
    return op;
  }
  // The subclass reports how a fetch ended (main thread). `values` count only on success.
  void RecordFetch(LastFetchStatus status, FetchFailureReason reason, RemoteValues values,
                   std::chrono::system_clock::time_point throttledEnd = {});
  const ValueKinds& DefaultKinds() const { return _kinds; }
  // When the last successful fetch ended (steady clock), for the cache expiration.
  std::chrono::steady_clock::time_point lastSuccess() const { return _lastSuccess; }
  bool hasSucceeded() const { return _hasSucceeded; }

 private:
  RemoteValues _defaults;
  ValueKinds _kinds;
  RemoteValues _fetched;
  RemoteValues _active;
  bool _hasUnactivated = false;
  FetchInfo _info;
  std::chrono::steady_clock::time_point _lastSuccess{};
  bool _hasSucceeded = false;
  std::vector<std::function<void()>> _handedOut;
};

}  // namespace gd
