// The player's persistent record: progress, wallet, a few preferences and the benchmark's result. One instance,
// loaded from the preferences store on first access and written back as one JSON text at the save points.
//
// Stored form, under "player_data": a JSON object with the fields below as members, named and ordered as declared,
// booleans as true/false, integers as numbers, the dates as ISO-8601 text in local time with its offset
// ("2026-05-01T14:03:07+02:00"), no white space.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/Hook.h"

namespace game {

class PlayerData {
 public:
  using DateTime = std::chrono::system_clock::time_point;

  static constexpr const char* PLAYER_PREFS_KEY = "player_data";
  // An unreadable stored text is moved here (then "player_data.corrupt.1", ".2", ...) so no save destroys it.
  static constexpr const char* CORRUPT_KEY = "player_data.corrupt";

  // The single record; the first access loads it from PreferencesStore::Current().
  static PlayerData& Instance();

  // Writes the record to the store, and the store to its file.
  void Save();
  void UpdateLastOnlineDate();  // not saved by itself
  void IncreaseLevel();         // not saved by itself; the step from 4 to 5 stamps the milestone
  void IncreaseGeneratedLevelCount();
  void AddMoney(int amount);
  void SubtractMoney(int amount);
  void IncreaseScore(int value);
  void AddKey();
  void SubtractKey(int value);

  // The stored text of this record.
  std::string ToJson() const;
  // Overwrites the fields from a stored text: members present replace fields, absent ones leave them, unknown ones
  // are ignored. A member of the wrong type (or a negative level index, money or key count) leaves its field as it
  // is and is described in `badMembers`; an integer written as "12.0" reads as 12. A text that is not a JSON object
  // changes nothing and returns false with `error` saying why. An empty text changes nothing and returns true.
  bool FromJson(std::string_view text, std::string& error, std::vector<std::string>* badMembers = nullptr);

  // ISO-8601 in local time with the offset, to the second. Parse accepts that form, "Z" or no offset (local), for
  // the years 1969 to 2199.
  static std::string FormatDateTime(DateTime time);
  static bool ParseDateTime(std::string_view text, DateTime& out);

  // Raised when the level index steps from 4 to 5; the analytics manager reports the milestone from it.
  static inline Hook<> OnLevelCountReachedMilestone;

  // The fields, in stored order.
  bool isFirstLogin = false;
  DateTime firstLogInDate{};
  DateTime levelMilestoneReachDate{};
  int levelIndex = 0;
  int money = 0;
  int score = 0;
  int keyCount = 0;
  bool isCharacterChanged = false;
  int levelRetry = 0;
  DateTime lastOnlineDate{};
  bool tutorialCompleted = false;
  int completedTutorialStepCount = 0;
  int generatedLevelCount = 0;
  bool isPerformanceMeasured = false;
  int renderPipelineIndex = 0;

  PlayerData(const PlayerData&) = delete;
  PlayerData& operator=(const PlayerData&) = delete;

 private:
  PlayerData();  // loads
  void CheckForFirstLogIn();
  void KeepAside(const std::string& text, const std::string& error, bool wholeRecord);
};

}  // namespace game
