/*
 * Turns a JSON document into typed values and decides which value a key reads as. SetDefaults
 * records each default together with a kind, and ParseRemoteDocument takes such kinds to check
 * incoming values. A subclass reports the end of a fetch through RecordFetch, which parks a
 * successful result in _fetched. GetValue does not see that result until Activate copies it into
 * _active. The operations returned here go through Track, so the destructor can abandon them.
 */
#include "platform/services/RemoteSettingsClient.h"

#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/storage/JsonFile.h"

namespace gd {

// [SECTION] names

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired:
      return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  // Reached only by a value that matches no enumerator, such as one cast from an integer.
  return "UnavailableOther";
}

const char* LastFetchStatusName(LastFetchStatus status) {
  switch (status) {
    case LastFetchStatus::Success:
      return "Success";
    case LastFetchStatus::Failure:
      return "Failure";
    case LastFetchStatus::Pending:
      return "Pending";
  }
  return "Pending";
}

const char* FetchFailureReasonName(FetchFailureReason reason) {
  switch (reason) {
    case FetchFailureReason::Invalid:
      return "Invalid";
    case FetchFailureReason::Throttled:
      return "Throttled";
    case FetchFailureReason::Error:
      return "Error";
  }
  return "Error";
}

// [SECTION] values

RemoteValue RemoteValue::FromDouble(double v, ValueSource source) {
  RemoteValue r;
  r.asDouble = v;
  // Out-of-range or non-finite doubles have no integer reading; zero is the neutral one.
  r.asLong = std::isfinite(v) && std::fabs(v) < 9.2e18 ? static_cast<std::int64_t>(v) : 0;
  // Tested on the double, not on asLong: 0.5 reads as 0 in asLong but as true here, and so does
  // NaN.
  r.asBool = v != 0;
  r.source = source;
  return r;
}

RemoteValue RemoteValue::FromLong(std::int64_t v, ValueSource source) {
  RemoteValue r;
  r.asDouble = static_cast<double>(v);
  r.asLong = v;
  r.asBool = v != 0;
  r.source = source;
  return r;
}

RemoteValue RemoteValue::FromUnsigned(std::uint64_t v, ValueSource source) {
  // For 18446744073709551615 the cast gives -1, so FromLong sets both asLong and asDouble to -1;
  // asDouble is then replaced by the true magnitude, about 1.8e19.
  RemoteValue r = FromLong(static_cast<std::int64_t>(v), source);
  r.asDouble = static_cast<double>(v);
  return r;
}

RemoteValue RemoteValue::FromBool(bool v, ValueSource source) {
  RemoteValue r;
  r.asDouble = v ? 1 : 0;
  r.asLong = v ? 1 : 0;
  r.asBool = v;
  r.source = source;
  return r;
}

// [SECTION] documents

namespace {

const char* KindText(ValueKind kind) {
  switch (kind) {
    case ValueKind::Bool:
      return "a boolean";
    case ValueKind::Integer:
      return "a whole number";
    case ValueKind::Number:
      return "a number";
  }
  return "a number";
}

}  // namespace

bool ParseRemoteDocument(std::string_view text, std::string_view where, const ValueKinds& kinds, RemoteValues& out,
                         std::string& error) {
  nlohmann::json doc;
  std::string why;
  if (!ParseJson(text, doc, why)) {
    // Say where the parser gave up (a syntax error, a number out of range), so a broken document can be fixed.
    error = std::string(where) + ": not a JSON document (" + why + ")";
    return false;
  }
  if (!doc.is_object()) {
    error = std::string(where) + ": expected one JSON object of key -> value, found " + doc.type_name();
    return false;
  }
  // Collected locally so that `out` keeps its old contents when the document is refused.
  RemoteValues values;
  std::string problems;
  auto problem = [&](const std::string& key, const std::string& what) {
    problems += (problems.empty() ? "" : "; ") + ("\"" + key + "\": " + what);
  };
  for (const auto& [key, v] : doc.items()) {
    auto kindIt = kinds.find(key);
    const bool hasKind = kindIt != kinds.end();
    const ValueKind kind = hasKind ? kindIt->second : ValueKind::Number;
    if (v.is_boolean()) {
      if (hasKind && kind != ValueKind::Bool) {
        problem(key, std::string("expected ") + KindText(kind) + ", found a boolean");
        continue;
      }
      values[key] = RemoteValue::FromBool(v.get<bool>(), ValueSource::Remote);
    } else if (v.is_number()) {
      if (hasKind && kind == ValueKind::Bool) {
        problem(key, "expected a boolean, found a number");
        continue;
      }
      // Must come before the is_number_integer test, which is also true for unsigned numbers and
      // would read a value above the signed range as negative.
      if (v.is_number_unsigned()) {
        values[key] = RemoteValue::FromUnsigned(v.get<std::uint64_t>(), ValueSource::Remote);
      } else if (v.is_number_integer()) {
        values[key] = RemoteValue::FromLong(v.get<std::int64_t>(), ValueSource::Remote);
      } else {
        double d = v.get<double>();
        // The bound lies just under 2^63 (about 9.223e18), which keeps the cast to int64 below
        // defined. With an Integer default, 3.0 is accepted and stored as 3, while 3.5 is a
        // problem.
        bool whole = std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18;
        if (kind == ValueKind::Integer && hasKind && !whole) {
          problem(key, "expected a whole number, found " + v.dump());
          continue;
        }
        values[key] = whole && kind == ValueKind::Integer
                          ? RemoteValue::FromLong(static_cast<std::int64_t>(d), ValueSource::Remote)
                          : RemoteValue::FromDouble(d, ValueSource::Remote);
      }
    } else {
      problem(key, std::string("expected ") + (hasKind ? KindText(kind) : "a number or a boolean") + ", found " +
                       (v.is_string() ? "a string" : std::string(v.type_name())));
    }
  }
  // Checked after the loop rather than at the first bad key, so one error lists them all.
  if (!problems.empty()) {
    error = std::string(where) + ": " + problems;
    return false;
  }
  out = std::move(values);
  return true;
}

std::string FormatDateTime(std::chrono::system_clock::time_point t) {
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&secs, &local);
  char buf[32];
  // The format yields 19 characters for a four-digit year, which fits the buffer with its
  // terminator.
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

// [SECTION] the client

RemoteSettingsClient::~RemoteSettingsClient() {
  for (const auto& abandon : _handedOut) abandon();
}

Async<> RemoteSettingsClient::SetDefaults(const RemoteDefaults& defaults) {
  // Defaults and kinds are rebuilt together so that they cover the same keys; when a key occurs
  // twice, the later entry wins in both. Values already fetched or active are not checked again
  // against the new kinds.
  _defaults.clear();
  _kinds.clear();
  for (const auto& [key, value] : defaults) {
    if (const bool* b = std::get_if<bool>(&value)) {
      _defaults[key] = RemoteValue::FromBool(*b, ValueSource::Default);
      _kinds[key] = ValueKind::Bool;
    } else if (const int* i = std::get_if<int>(&value)) {
      _defaults[key] = RemoteValue::FromLong(*i, ValueSource::Default);
      _kinds[key] = ValueKind::Integer;
    } else {
      // The float is widened, not rounded to its decimal text: 0.1f reads back as about
      // 0.100000001.
      _defaults[key] = RemoteValue::FromDouble(std::get<float>(value), ValueSource::Default);
      _kinds[key] = ValueKind::Number;
    }
  }
  return Track(Async<>::Done({}));
}

Async<bool> RemoteSettingsClient::Activate() {
  bool changed = _hasUnactivated;
  if (_hasUnactivated) {
    // The whole map is replaced, so a key absent from the newest document falls back to its
    // default. The result tells that a fetch was waiting, not that any value differs; a second
    // call without another successful fetch returns false.
    _active = _fetched;
    _hasUnactivated = false;
  }
  return Track(Async<bool>::Done(changed));
}

RemoteValue RemoteSettingsClient::GetValue(std::string_view key) const {
  if (auto it = _active.find(key); it != _active.end()) return it->second;
  if (auto it = _defaults.find(key); it != _defaults.end()) return it->second;
  return RemoteValue{};
}

void RemoteSettingsClient::RecordFetch(LastFetchStatus status, FetchFailureReason reason, RemoteValues values,
                                       std::chrono::system_clock::time_point throttledEnd) {
  _info.lastFetchStatus = status;
  // The reason is reset whenever the fetch did not fail, so an old failure does not linger.
  // throttledEndTime is different: it keeps the last throttled time through later successes and
  // other failures.
  _info.lastFetchFailureReason = status == LastFetchStatus::Failure ? reason : FetchFailureReason::Invalid;
  if (status == LastFetchStatus::Failure && reason == FetchFailureReason::Throttled)
    _info.throttledEndTime = throttledEnd;
  // A failure leaves _fetched and _hasUnactivated alone, so an earlier result that is still
  // waiting can be activated after a later fetch has failed.
  if (status == LastFetchStatus::Success) {
    _fetched = std::move(values);
    _hasUnactivated = true;
    // The steady clock keeps the age of the cache independent of changes to the system time.
    _lastSuccess = std::chrono::steady_clock::now();
    _hasSucceeded = true;
  }
}

}  // namespace gd
