/*
 * Holds the player's lasting record, stored as one JSON text in the preferences. The first
 * Instance() call loads it, sets aside text it could not fully read, and stamps the first login.
 * Setters then change memory only, and Save writes the whole record. ForEachField drives both
 * writing and reading, so the two agree on member names, and the Encode and Decode overloads
 * handle each field's type. Dates are written as local time with an offset and read back by
 * ParseDateTime.
 */
#include "game/state/PlayerData.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <type_traits>
#include <nlohmann/json.hpp>

#include "game/base/GameStatics.h"
#include "game/ui/ConstantMenuView.h"
#include "platform/core/Calendar.h"
#include "platform/core/Log.h"
#include "platform/math/Vector.h"
#include "platform/storage/JsonFile.h"
#include "platform/storage/PreferencesStore.h"

namespace game {
namespace {

using nlohmann::json;
using DateTime = PlayerData::DateTime;

std::unique_ptr<PlayerData> g_instance;
StaticReset g_reset{[] { g_instance.reset(); }};

// Visits the stored fields in their stored order; `Self` is PlayerData or const PlayerData.
template <class Self, class F>
void ForEachField(Self& p, F&& f) {
  // The strings are the member names in stored records. After a rename the old member is ignored
  // on load and the field keeps its default. A field of a new type also needs an Encode and a
  // Decode overload.
  f("isFirstLogin", p.isFirstLogin);
  f("firstLogInDate", p.firstLogInDate);
  f("levelMilestoneReachDate", p.levelMilestoneReachDate);
  f("levelIndex", p.levelIndex);
  f("money", p.money);
  f("score", p.score);
  f("keyCount", p.keyCount);
  f("isCharacterChanged", p.isCharacterChanged);
  f("levelRetry", p.levelRetry);
  f("lastOnlineDate", p.lastOnlineDate);
  f("tutorialCompleted", p.tutorialCompleted);
  f("completedTutorialStepCount", p.completedTutorialStepCount);
  f("generatedLevelCount", p.generatedLevelCount);
  f("isPerformanceMeasured", p.isPerformanceMeasured);
  f("renderPipelineIndex", p.renderPipelineIndex);
}

json Encode(bool v) { return v; }
json Encode(int v) { return v; }
json Encode(const DateTime& v) { return PlayerData::FormatDateTime(v); }

bool Decode(const json& v, bool& out, const char*& expected) {
  // Set before the check, because the caller puts it in the message when decoding fails.
  expected = "true or false";
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}

bool Decode(const json& v, int& out, const char*& expected) {
  expected = "a 32-bit integer";
  std::int64_t n = 0;
  if (v.is_number_unsigned()) {
    // Compared while still unsigned; a value above the signed 64-bit range could turn negative in
    // the cast and pass for a small number.
    if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
    n = static_cast<std::int64_t>(v.get<std::uint64_t>());
  } else if (v.is_number_integer()) {
    n = v.get<std::int64_t>();
  } else if (v.is_number_float()) {
    // A whole number written with a fraction ("12.0"), as other writers of JSON do.
    double d = v.get<double>();
    // The range is tested before the cast, since converting a double that does not fit an integer
    // is undefined. 12.0 is read as 12, 12.5 is refused.
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) || std::trunc(d) != d)
      return false;
    n = static_cast<std::int64_t>(d);
  } else {
    return false;
  }
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(n);
  return true;
}

// Counts the game never makes negative; a negative stored one is refused like a wrong type.
bool DecodeCount(const json& v, int& out, const char*& expected) {
  // Decoded into a local, so a refused -5 never reaches `out`.
  int n = 0;
  bool ok = Decode(v, n, expected);
  expected = "a 32-bit integer of 0 or more";
  if (!ok || n < 0) return false;
  out = n;
  return true;
}

// Other integer members, such as score, may be negative in a stored record.
bool IsCount(std::string_view name) { return name == "levelIndex" || name == "money" || name == "keyCount"; }

bool Decode(const json& v, DateTime& out, const char*& expected) {
  expected = "an ISO-8601 date and time";
  return v.is_string() && PlayerData::ParseDateTime(v.get_ref<const std::string&>(), out);
}

DateTime Now() { return gd::calendar::Now(); }

// Years a stored date may have: wide enough for any real record (and the zero date in any time zone), narrow enough
// that two dates a whole range apart still differ by less than the nanosecond clock can hold (about 292 years).
constexpr int kFirstYear = 1969;
constexpr int kLastYear = 2199;

// Reads `count` decimal digits at `pos`.
bool Digits(std::string_view s, std::size_t& pos, int count, int& out) {
  // Checks the length once up front, so the loop cannot run past the end. On a non-digit, `pos`
  // and `out` are already changed, and the caller has to give up on the text.
  if (pos + static_cast<std::size_t>(count) > s.size()) return false;
  out = 0;
  for (int i = 0; i < count; ++i) {
    char c = s[pos++];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

bool Expect(std::string_view s, std::size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

// The pointer is still empty while the constructor runs, so nothing called from there may use
// Instance(); it would start a second construction.
PlayerData& PlayerData::Instance() {
  if (!g_instance) g_instance.reset(new PlayerData());
  return *g_instance;
}

PlayerData::PlayerData() {
  // The order matters: unreadable text is set aside before CheckForFirstLogIn, whose Save replaces
  // the text under the main key.
  std::string text = gd::PreferencesStore::Current().GetString(PLAYER_PREFS_KEY);
  std::string error;
  std::vector<std::string> badMembers;
  if (!FromJson(text, error, &badMembers))
    KeepAside(text, error, true);
  else if (!badMembers.empty())
    KeepAside(text,
              std::to_string(badMembers.size()) + " unreadable member" + (badMembers.size() == 1 ? "" : "s"), false);
  for (const std::string& problem : badMembers)
    gd::Log::Warning("Player data under \"" + std::string(PLAYER_PREFS_KEY) + "\": " + problem);
  // A record that never had its first login stamped (a fresh one) gets it now, so the time to the level milestone
  // is measured from the first run. It reaches the file with the next save.
  if (firstLogInDate == DateTime{}) firstLogInDate = Now();
  CheckForFirstLogIn();
  gd::Log::Message("Player Data Loaded: " + text);
}

// Clears the flag and saves at once, so the next launch does not stamp the date again.
void PlayerData::CheckForFirstLogIn() {
  if (!isFirstLogin) return;
  isFirstLogin = false;
  firstLogInDate = Now();
  Save();
}

void PlayerData::KeepAside(const std::string& text, const std::string& error, bool wholeRecord) {
  gd::PreferencesStore& store = gd::PreferencesStore::Current();
  // The first free key, unless this very text was already kept (a launch that ended before any save point).
  std::string key = CORRUPT_KEY;
  // Tries the plain key, then the suffixes .1, .2 and so on. Text already kept under one of them
  // is not written again, so repeated launches with the same bad record do not pile up copies.
  bool kept = false;
  for (int n = 1; store.HasKey(key); ++n) {
    if (store.GetString(key) == text) {
      kept = true;
      break;
    }
    key = std::string(CORRUPT_KEY) + "." + std::to_string(n);
  }
  if (!kept) {
    store.SetString(key, text);
    // Saved right away, so the copy does not depend on a later save of the player record.
    store.Save();
  }
  gd::Log::Warning(std::string("Player data under \"") + PLAYER_PREFS_KEY + "\" could not be read (" + error +
                   (wholeRecord ? "); starting from the defaults" : "); the other members were read") +
                   ", the text as it was is kept under \"" + key + "\"");
}

std::string PlayerData::ToJson() const {
  // The ordered type keeps the order of ForEachField; the plain json type would sort the members
  // by name.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  ForEachField(*this, [&](const char* name, const auto& field) { j[name] = Encode(field); });
  return j.dump();
}

bool PlayerData::FromJson(std::string_view text, std::string& error, std::vector<std::string>* badMembers) {
  // Empty text means nothing was stored, which is no error: all fields keep their defaults.
  if (text.empty()) return true;
  json j;
  std::string parseError;
  if (!gd::ParseJson(text, j, parseError)) {
    error = "not valid JSON: " + parseError;
    return false;
  }
  if (!j.is_object()) {
    error = std::string("not a JSON object but ") + j.type_name();
    return false;
  }
  // Member by member: a bad member keeps its field's value and is reported; the others are read.
  ForEachField(*this, [&](const char* name, auto& field) {
    auto it = j.find(name);
    // An absent member is not reported, so a record written before a field existed still loads
    // quietly.
    if (it == j.end()) return;
    // Decoding works on a copy, so a failure halfway cannot touch the field.
    auto probe = field;
    const char* expected = "";
    bool ok;
    // Decided at compile time, because DecodeCount takes an int and would not compile for the bool
    // and date fields.
    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, int>)
      ok = IsCount(name) ? DecodeCount(*it, probe, expected) : Decode(*it, probe, expected);
    else
      ok = Decode(*it, probe, expected);
    if (ok) {
      field = probe;
    } else if (badMembers) {
      // Arrays and objects are named by type only. Longer values are cut to 77 characters plus
      // three dots, 80 in all.
      std::string shown = it->is_primitive() ? it->dump() : std::string("a JSON ") + it->type_name();
      if (shown.size() > 80) shown = shown.substr(0, 77) + "...";
      badMembers->push_back(std::string("member \"") + name + "\" is " + shown + ", expected " + expected +
                            "; it keeps its default");
    }
  });
  return true;
}

void PlayerData::Save() {
  std::string text = ToJson();
  gd::PreferencesStore& store = gd::PreferencesStore::Current();
  store.SetString(PLAYER_PREFS_KEY, text);
  store.Save();  // a failure is logged by the store; the text stays in memory for the next save
  gd::Log::Message("Player Data Created: " + text);
}

// Changes memory only; the date is stored by the next Save.
void PlayerData::UpdateLastOnlineDate() {
  lastOnlineDate = Now();
  gd::Log::Message("Player Last Online Date Updated To " + FormatDateTime(lastOnlineDate));
}

void PlayerData::IncreaseLevel() {
  int before = levelIndex;
  levelIndex = gd::mathf::AddSaturated(levelIndex, 1);
  // True only for the step from 4 to 5. The new level and the date are both set before the hook
  // runs, so listeners can read them.
  if (before == 4) {
    levelMilestoneReachDate = Now();
    OnLevelCountReachedMilestone.Invoke();
  }
  gd::Log::Message("Level Index Increased In Player Data: " + std::to_string(levelIndex));
}

void PlayerData::IncreaseGeneratedLevelCount() {
  generatedLevelCount = gd::mathf::AddSaturated(generatedLevelCount, 1);
}

// A negative amount counts as 0, and the sum stops at the int limit.
void PlayerData::AddMoney(int amount) {
  if (amount < 0) {
    gd::Log::Message("Money amount to be added can not be less than 0");
    amount = 0;
  }
  money = gd::mathf::AddSaturated(money, amount);
}

void PlayerData::SubtractMoney(int amount) {
  // A negative amount would add money; no caller means that.
  if (amount < 0) {
    gd::Log::Message("Money amount to be subtracted can not be less than 0");
    amount = 0;
  }
  // Takes what is there instead of refusing: with 30 in hand, subtracting 50 leaves 0.
  if (money < amount) {
    gd::Log::Message("Money amount to be subtracted can not be bigger than current money");
    amount = money;
  }
  money -= amount;
}

void PlayerData::IncreaseScore(int value) {
  if (value < 0) {
    gd::Log::Message("score amount to be added can not be less than 0");
    value = 0;
  }
  score = gd::mathf::AddSaturated(score, value);
}

void PlayerData::AddKey() {
  keyCount = gd::mathf::AddSaturated(keyCount, 1);
  ConstantMenuView::OnKeyCollected.Invoke();
}

// Unlike SubtractMoney, this refuses an amount that is not covered: with 2 keys, subtracting 3
// changes nothing and calls no hook.
void PlayerData::SubtractKey(int value) {
  if (value >= 1 && keyCount >= value) {
    keyCount -= value;
    ConstantMenuView::OnKeyCollected.Invoke();
  } else {
    gd::Log::Warning("The value to be subtracted cannot be less than 1 or equal with current balance");
  }
}

std::string PlayerData::FormatDateTime(DateTime time) {
  // Fractions of a second are dropped, so a date read back can be up to a second earlier than the
  // one saved. Rounding down keeps this true for times before 1970 too.
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
  std::tm local{};
  localtime_r(&t, &local);
  // An offset of 19800 seconds gives 330 minutes, written as +05:30. The remainder keeps the hours
  // to two digits.
  int offset = static_cast<int>(local.tm_gmtoff / 60) % (24 * 60);  // minutes east of UTC
  // The sign is taken off before dividing; otherwise -210 minutes would print a minus in both
  // parts instead of -03:30.
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign, offset / 60,
                offset % 60);
  return buffer;
}

// Accepts a date and time, an optional fraction, and then nothing, Z or an offset. `out` is
// written only on success.
bool PlayerData::ParseDateTime(std::string_view s, DateTime& out) {
  std::size_t pos = 0;
  int year, month, day, hour, minute, second;
  if (!Digits(s, pos, 4, year) || !Expect(s, pos, '-') || !Digits(s, pos, 2, month) || !Expect(s, pos, '-') ||
      !Digits(s, pos, 2, day) || !Expect(s, pos, 'T') || !Digits(s, pos, 2, hour) || !Expect(s, pos, ':') ||
      !Digits(s, pos, 2, minute) || !Expect(s, pos, ':') || !Digits(s, pos, 2, second))
    return false;
  std::chrono::nanoseconds fraction{0};
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    // The first digit is worth 100,000,000 ns and each next one a tenth of that, so ".25" gives
    // 250,000,000. After nine digits the scale is 0 and further digits add nothing.
    std::int64_t scale = 100000000;
    std::size_t start = pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      fraction += std::chrono::nanoseconds((s[pos] - '0') * scale);
      scale /= 10;
      ++pos;
    }
    // A dot with no digit after it is refused.
    if (pos == start) return false;
  }
  std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                   std::chrono::day(static_cast<unsigned>(day))};
  // Outside these years a date does not fit the clock's nanosecond count (and no record was ever written then).
  if (year < kFirstYear || year > kLastYear) return false;
  // date.ok() refuses days such as 30 February. Second 60, a leap second, is accepted and carries
  // into the next minute.
  if (!date.ok() || hour > 23 || minute > 59 || second > 60) return false;
  auto timeOfDay = std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second);

  if (pos == s.size()) {  // no offset: local time
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Lets mktime work out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    std::time_t t = std::mktime(&local);
    // The fraction is added here because time_t and tm hold whole seconds.
    out = std::chrono::time_point_cast<DateTime::duration>(std::chrono::system_clock::from_time_t(t) + fraction);
    return true;
  }
  std::chrono::minutes offset{0};
  if (s[pos] == 'Z') {
    ++pos;
  } else if (s[pos] == '+' || s[pos] == '-') {
    int sign = s[pos++] == '-' ? -1 : 1;
    int oh, om;
    if (!Digits(s, pos, 2, oh)) return false;
    // The colon is optional, so +0530 reads the same as +05:30.
    if (pos < s.size() && s[pos] == ':') ++pos;
    if (!Digits(s, pos, 2, om) || oh > 23 || om > 59) return false;
    offset = std::chrono::minutes(sign * (oh * 60 + om));
  } else {
    return false;
  }
  // Anything left after the offset makes the whole text invalid.
  if (pos != s.size()) return false;
  // The offset is subtracted to get UTC: 12:00 at +05:30 is 06:30.
  auto utc = std::chrono::sys_days(date) + timeOfDay - offset + fraction;
  out = std::chrono::time_point_cast<DateTime::duration>(utc);
  return true;
}

}  // namespace game
