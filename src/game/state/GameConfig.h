// The game's tuning values: runner speeds, power-formula weights, ring fill time, pick-up value, haptics, the
// leaderboard size, render-quality levels and brand logos. Loaded once from the asset "Config" (a JSON object under
// <assets>/Resources/ whose members are the fields below, by name); a missing or malformed field is reported with
// the file and field and keeps the default given here. Remote settings may overwrite the keyed fields (NameFields).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/level/LevelEnums.h"
#include "game/state/BrandImages.h"
#include "game/state/ScriptableSingleton.h"

namespace gd {
class FieldReader;
}

namespace game {

class GameConfig : public ScriptableSingleton<GameConfig> {
 public:
  static constexpr ScriptablePathAttribute kScriptablePath{"Resources", "Config"};

  GameConfig() = default;

  // Reads the asset `fileName` from gd::Resources::Current(). Never null: a missing asset is an error and gives the
  // defaults, so readers keep working.
  static std::unique_ptr<GameConfig> LoadAsset(std::string_view fileName);
  // Reads the fields from a config object; problems go to `fields` (file and JSON path), defaults stay.
  void Read(gd::FieldReader& fields);

  // Logs that the configuration is in use; called by the character's initialisation.
  void Init();

  static LevelLength GetLevelLength(int levelIndex);
  static LevelDifficulty GetLevelDifficulty(int levelIndex);

  bool UseVibration() const { return useVibration; }
  void SetUseVibration(bool value) { useVibration = value; }
  const std::string& AdMediationSdkKey() const { return adMediationSdkKey; }

  int vibrationShort = 20;
  int vibrationMiddle = 30;
  int vibrationLong = 50;
  int vibrationMaxi = 100;
  int vibrationUltra = 200;
  float characterForwardSpeed = 8;
  // Runner units per half screen width of drag (the runner follows half of each step at once), the same at every
  // frame rate; the value the game ships with.
  float characterSwipeSpeed = 7.5f;
  float characterCircularSpeed = 4;  // walking speed on the result platform, units per second
  int currentCharacterModel = 0;
  float levelDifficultyMultiplier = 1.5f;
  float levelLengthMultiplier = 10;
  float defaultNodeDistance = 5;
  float engineEffectPercentage = 0;
  float turboEffectPercentage = 0;
  float intakeEffectPercentage = 0;
  float weightEffectPercentage = 0;
  float tyreEffectPercentage = 0;
  float carSelectorTriggerDuration = 5;  // seconds a selector ring takes to fill
  int collectibleValue = 200;            // money of a generated money pick-up
  int leaderboardEntryCount = 0;  // at most kMaxLeaderboardEntries rows
  static constexpr int kMaxLeaderboardEntries = 100;
  // Render-quality levels (indices into gd::RenderQuality), indexed by the player record's renderPipelineIndex.
  // Content writes each as the level's name ("Medium") or its index.
  std::vector<int> pipelineAssets;
  std::vector<BrandImages> BrandImagesList;

 private:
  bool useVibration = true;
  std::string adMediationSdkKey;
};

}  // namespace game
