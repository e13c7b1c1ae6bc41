/*
 * Keeps the run's money and power and passes each change on. A gain or payment is checked first,
 * then applied to the run's balance, the level balance and the player record, and only then
 * announced, so listeners see all three up to date. Nothing here saves the player record.
 */
#include "game/state/LevelData.h"

#include <cstdint>
#include <limits>
#include <memory>

#include "game/base/GameStatics.h"
#include "game/state/PlayerData.h"
#include "game/ui/ConstantMenuView.h"
#include "platform/core/Log.h"
#include "platform/math/Vector.h"

namespace game {
namespace {

constexpr const char* kAddRefused = "The value to be added cannot be less than 1";
constexpr const char* kSubtractRefused =
    "The value to be subtracted cannot be less than 1 or equal with current balance";

std::unique_ptr<LevelData> g_instance;
StaticReset g_reset{[] { g_instance.reset(); }};

// The header's hook runs before the one for the level's own listeners.
void MoneyChanged() {
  ConstantMenuView::OnMoneyChanged.Invoke();
  LevelData::OnMoneyChanged.Invoke();
}

}  // namespace

LevelData& LevelData::Instance() {
  if (!g_instance) g_instance = std::make_unique<LevelData>();
  return *g_instance;
}

// Sums stop at the int limit instead of wrapping.
void LevelData::AppendCurrentBalance(int value) {
  if (value <= 0) {
    gd::Log::Warning(kAddRefused);
    return;
  }
  _balance = gd::mathf::AddSaturated(_balance, value);
  _moneyGained = gd::mathf::AddSaturated(_moneyGained, value);
  AppendLevelBalance(value);
  PlayerData::Instance().AddMoney(value);
  MoneyChanged();
}

// Paying the whole balance is allowed. With a balance of 500 and a level balance of 100, paying
// 200 leaves 300 and 100: the level balance refuses an amount it cannot cover, while the payment
// itself stands.
void LevelData::SubtractCurrentBalance(int value) {
  if (value < 1 || _balance < value) {
    gd::Log::Warning(kSubtractRefused);
    return;
  }
  _balance -= value;
  _moneySpent = gd::mathf::AddSaturated(_moneySpent, value);
  SubtractLevelBalance(value);
  PlayerData::Instance().SubtractMoney(value);
  MoneyChanged();
}

void LevelData::AppendLevelBalance(int value) {
  if (value <= 0) {
    gd::Log::Warning(kAddRefused);
    return;
  }
  _levelBalance = gd::mathf::AddSaturated(_levelBalance, value);
}

void LevelData::SubtractLevelBalance(int value) {
  if (value < 1 || _levelBalance < value) {
    gd::Log::Warning(kSubtractRefused);
    return;
  }
  _levelBalance -= value;
}

// The animation hook gets the amount added, not the new total.
void LevelData::UpdateCollectedPower(int amountToBeAdded) {
  _collectedPower = gd::mathf::AddSaturated(_collectedPower, amountToBeAdded);
  ConstantMenuView::OnCollectedPowerChanged.Invoke();
  ConstantMenuView::OnPowerPercentageNeedsToAnimate.Invoke(amountToBeAdded);
}

// Sets the total outright and starts no animation.
void LevelData::EqualizeCollectedPower(int value) {
  _collectedPower = value;
  ConstantMenuView::OnCollectedPowerChanged.Invoke();
}

void LevelData::Reset() {
  gd::Log::Message("Level Data resetting");
  _collectedPower = 0;
  IsCarSelected = false;
  // Later gains and payments change this copy and the player's money side by side.
  _balance = PlayerData::Instance().money;
  _levelBalance = 0;
  _moneyGained = 0;
  _moneySpent = 0;
  NotEnoughMoneyTimes = 0;
  TotalPowerThatCanBeCollected = 0;
  ConstantMenuView::OnKeyCollected.Invoke();
}

}  // namespace game
