#include "game/state/LevelData.h"

#include <cstdint>
#include <limits>
#include <memory>

#include "game/core/GameStatics.h"
#include "game/state/PlayerData.h"
#include "game/ui/ConstantMenuView.h"
#include "platform/core/Log.h"

namespace game {
namespace {

constexpr const char* kAddRefused = "The value to be added cannot be less than 1";
constexpr const char* kSubtractRefused =
    "The value to be subtracted cannot be less than 1 or equal with current balance";

std::unique_ptr<LevelData> g_instance;
StaticReset g_reset{[] { g_instance.reset(); }};

int AddClamped(int a, int b) {
  std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

void MoneyChanged() {
  ConstantMenuView::OnMoneyChanged.Invoke();
  LevelData::OnMoneyChanged.Invoke();
}

}  // namespace

LevelData& LevelData::Instance() {
  if (!g_instance) g_instance = std::make_unique<LevelData>();
  return *g_instance;
}

void LevelData::AppendCurrentBalance(int value) {
  if (value <= 0) {
    gd::Log::Warning(kAddRefused);
    return;
  }
  _balance = AddClamped(_balance, value);
  AppendLevelBalance(value);
  PlayerData::Instance().AddMoney(value);
  MoneyChanged();
}

void LevelData::SubtractCurrentBalance(int value) {
  if (value < 1 || _balance < value) {
    gd::Log::Warning(kSubtractRefused);
    return;
  }
  _balance -= value;
  SubtractLevelBalance(value);
  PlayerData::Instance().SubtractMoney(value);
  MoneyChanged();
}

void LevelData::AppendLevelBalance(int value) {
  if (value <= 0) {
    gd::Log::Warning(kAddRefused);
    return;
  }
  _levelBalance = AddClamped(_levelBalance, value);
}

void LevelData::SubtractLevelBalance(int value) {
  if (value < 1 || _levelBalance < value) {
    gd::Log::Warning(kSubtractRefused);
    return;
  }
  _levelBalance -= value;
}

void LevelData::UpdateCollectedPower(int amountToBeAdded) {
  _collectedPower = AddClamped(_collectedPower, amountToBeAdded);
  ConstantMenuView::OnCollectedPowerChanged.Invoke();
  ConstantMenuView::OnPowerPercentageNeedsToAnimate.Invoke(amountToBeAdded);
}

void LevelData::EqualizeCollectedPower(int value) {
  _collectedPower = value;
  ConstantMenuView::OnCollectedPowerChanged.Invoke();
}

void LevelData::Reset() {
  gd::Log::Message("Level Data resetting");
  _collectedPower = 0;
  IsCarSelected = false;
  _balance = PlayerData::Instance().money;
  _levelBalance = 0;
  NotEnoughMoneyTimes = 0;
  TotalPowerThatCanBeCollected = 0;
  ConstantMenuView::OnKeyCollected.Invoke();
}

}  // namespace game
