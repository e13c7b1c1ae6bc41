// The state of the level being played: the money shown during the run, the money gained in this level, the power
// collected through gates, the free-walking limits, the car choice, the race's nitrous and outcome. One instance,
// in memory only. Every money change of a level goes through here and on to the player record and the header.
#pragma once

#include "game/base/Hook.h"
#include "game/state/Nitrous.h"
#include "platform/math/Vector.h"

namespace game {

struct LevelGenerationData;

class LevelData {
 public:
  // The single state object, created on first access with everything zero, false or empty.
  static LevelData& Instance();

  // Called after every change of Balance; the part gates redraw their price tags.
  static inline Hook<> OnMoneyChanged;

  // Money gained or paid during the level; refused (with a warning) below 1 or beyond the balance.
  void AppendCurrentBalance(int value);
  void SubtractCurrentBalance(int value);
  // The level-only balance; called by the two above.
  void AppendLevelBalance(int value);
  void SubtractLevelBalance(int value);
  void UpdateCollectedPower(int amountToBeAdded);
  void EqualizeCollectedPower(int value);
  // Starts a level's balances, power and flags afresh from the player's money.
  void Reset();

  // The player's money at the last reset, plus gains, minus payments.
  int Balance() const { return _balance; }
  // Money gained in this level, less payments while it covers them; never below 0.
  int LevelBalance() const { return _levelBalance; }
  // Everything gained and everything paid (gates, reductive pick-ups) since the last reset; the end screen shows
  // them.
  int MoneyGained() const { return _moneyGained; }
  int MoneySpent() const { return _moneySpent; }
  // Power percentage collected through gates.
  int CollectedPower() const { return _collectedPower; }

  int CurrentLevelIndex = 0;                                        // the level index when it was generated
  const LevelGenerationData* CurrentLevelGenerationData = nullptr;  // shared, owned by the catalogue
  float minZ = 0;                                                   // near z limit of the free-walking area
  float maxZ = 0;                                                   // far z limit
  bool IsCarSelected = false;
  int NotEnoughMoneyTimes = 0;  // failed payments at gates in this level
  Nitrous CarNitrous;           // nitrous of the player's car, set when the race starts
  int TotalPowerThatCanBeCollected = 0;
  bool IsLevelCompleted = false;  // the player's car finished first
  gd::Vector3 parkingLotAreaPosition;

 private:
  int _balance = 0;
  int _levelBalance = 0;
  int _moneyGained = 0;
  int _moneySpent = 0;
  int _collectedPower = 0;
};

}  // namespace game
