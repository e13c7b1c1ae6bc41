/*
 * Checks the money and power of a running level and how they reach the player's record and the
 * screen. LevelData keeps a balance, which starts as the player's money and changes together with
 * it, and a level balance, which starts at 0 and follows what this level brought in. A change to
 * the balance raises the money hooks of ConstantMenuView and LevelData, while a refused amount
 * raises none. The fixture notes the hooks in one list, so the tests can compare both their number
 * and their order.
 */
#include <string>
#include <vector>

#include "StateFixture.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "game/ui/ConstantMenuView.h"

namespace game::test {
namespace {

const std::string kAddRefused = "The value to be added cannot be less than 1";
const std::string kSubtractRefused = "The value to be subtracted cannot be less than 1 or equal with current balance";

// Records the header's and the gates' hooks in the order they are raised.
class LevelDataTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    // Resetting the statics drops these listeners, as the last test shows, so a test that still
    // needs `calls` must not reset after this point.
    ConstantMenuView::OnMoneyChanged.Add([this] { calls.push_back("header money"); });
    LevelData::OnMoneyChanged.Add([this] { calls.push_back("gates money"); });
    ConstantMenuView::OnCollectedPowerChanged.Add([this] { calls.push_back("power"); });
    ConstantMenuView::OnPowerPercentageNeedsToAnimate.Add(
        [this](int added) { calls.push_back("animate " + std::to_string(added)); });
    ConstantMenuView::OnKeyCollected.Add([this] { calls.push_back("keys"); });
  }

  // A level started with `money` in the player's record.
  LevelData& StartLevel(int money) {
    // Reset copies the player's money into the balance, so the money has to be set first. Reset
    // also raises the key hook and logs a line, which is why the calls and the log are emptied
    // after it.
    PlayerData::Instance().money = money;
    LevelData& level = LevelData::Instance();
    level.Reset();
    calls.clear();
    gd::Log::Clear();
    return level;
  }

  std::vector<std::string> calls;
};

TEST_F(LevelDataTest, GainsBelowOneAreRefusedWithoutAnyCallback) {
  LevelData& level = StartLevel(100);
  for (int value : {0, -3}) {
    SCOPED_TRACE(value);
    // 0 and -3 are stopped before the balance, the level balance or the player's record is
    // touched, with one warning for each.
    level.AppendCurrentBalance(value);
    EXPECT_EQ(level.Balance(), 100);
    EXPECT_EQ(level.LevelBalance(), 0);
    EXPECT_EQ(PlayerData::Instance().money, 100);
  }
  EXPECT_EQ(LinesAt(gd::LogLevel::Warning), (std::vector<std::string>{kAddRefused, kAddRefused}));
  EXPECT_TRUE(calls.empty());
}

TEST_F(LevelDataTest, AGainReachesBalancesPlayerAndBothMoneyHooks) {
  LevelData& level = StartLevel(100);
  level.AppendCurrentBalance(30);
  EXPECT_EQ(level.Balance(), 130);
  EXPECT_EQ(level.LevelBalance(), 30);
  EXPECT_EQ(PlayerData::Instance().money, 130);
  EXPECT_EQ(calls, (std::vector<std::string>{"header money", "gates money"}));
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Warning), 0u);
}

TEST_F(LevelDataTest, APaymentBeyondTheLevelBalanceStillLowersTheBalance) {
  LevelData& level = StartLevel(100);
  level.AppendCurrentBalance(30);
  calls.clear();
  // 130 - 50 leaves 80. The level balance holds 30, less than 50, so its own subtraction is
  // refused with the warning while the main payment goes through.
  level.SubtractCurrentBalance(50);
  EXPECT_EQ(level.Balance(), 80);
  EXPECT_EQ(level.LevelBalance(), 30);  // the payment did not fit it
  EXPECT_EQ(PlayerData::Instance().money, 80);
  EXPECT_EQ(LinesAt(gd::LogLevel::Warning), (std::vector<std::string>{kSubtractRefused}));
  EXPECT_EQ(calls, (std::vector<std::string>{"header money", "gates money"}));

  level.SubtractCurrentBalance(20);  // fits both
  EXPECT_EQ(level.Balance(), 60);
  EXPECT_EQ(level.LevelBalance(), 10);
  EXPECT_EQ(PlayerData::Instance().money, 60);
}

TEST_F(LevelDataTest, PaymentsAreRefusedBelowOneOrBeyondTheBalance) {
  struct Case {
    int value;
    bool accepted;
  };
  for (Case c : {Case{0, false}, Case{-5, false}, Case{41, false}, Case{40, true}}) {
    SCOPED_TRACE(c.value);
    // Starts over for each case, since the singleton would carry the paid balance into the next
    // one.
    LevelData& level = StartLevel(40);
    level.SubtractCurrentBalance(c.value);
    EXPECT_EQ(level.Balance(), c.accepted ? 0 : 40);
    EXPECT_EQ(PlayerData::Instance().money, c.accepted ? 0 : 40);
    EXPECT_EQ(calls.size(), c.accepted ? 2u : 0u);  // paying the whole balance is allowed
    // A refused payment warns once; an accepted one warns only that the level balance did not cover it.
    EXPECT_EQ(LinesAt(gd::LogLevel::Warning), (std::vector<std::string>{kSubtractRefused}));
  }
}

TEST_F(LevelDataTest, LevelBalanceAloneRefusesBadAmounts) {
  LevelData& level = StartLevel(0);
  level.AppendLevelBalance(0);
  level.AppendLevelBalance(5);
  // From 5, taking 6 is too much and 0 is too little; both leave 5. Taking exactly 5 is accepted.
  level.SubtractLevelBalance(6);
  level.SubtractLevelBalance(0);
  EXPECT_EQ(level.LevelBalance(), 5);
  level.SubtractLevelBalance(5);
  EXPECT_EQ(level.LevelBalance(), 0);
  EXPECT_EQ(level.Balance(), 0);  // only the level balance moves
  EXPECT_EQ(LinesAt(gd::LogLevel::Warning),
            (std::vector<std::string>{kAddRefused, kSubtractRefused, kSubtractRefused}));
  EXPECT_TRUE(calls.empty());
}

TEST_F(LevelDataTest, CollectedPowerRedrawsAndAnimatesTheGain) {
  LevelData& level = StartLevel(0);
  level.UpdateCollectedPower(12);
  level.UpdateCollectedPower(-5);
  EXPECT_EQ(level.CollectedPower(), 7);
  // Sets the power to 40 outright instead of adding it to 7, and redraws without an animation.
  level.EqualizeCollectedPower(40);
  EXPECT_EQ(level.CollectedPower(), 40);
  EXPECT_EQ(calls, (std::vector<std::string>{"power", "animate 12", "power", "animate -5", "power"}));
}

TEST_F(LevelDataTest, ResetStartsFromThePlayersMoneyAndKeepsTheLevelsSetUp) {
  LevelData& level = StartLevel(100);
  level.AppendCurrentBalance(30);
  level.SubtractCurrentBalance(10);
  level.UpdateCollectedPower(15);
  level.IsCarSelected = true;
  level.NotEnoughMoneyTimes = 3;
  level.TotalPowerThatCanBeCollected = 90;
  level.CurrentLevelIndex = 4;
  level.minZ = 1;
  level.maxZ = 2;
  level.CarNitrous = Nitrous{3, 2};
  level.IsLevelCompleted = true;
  level.parkingLotAreaPosition = gd::Vector3{0, 0, 120};
  calls.clear();

  // 100 + 30 - 10 makes 120 for the player and 20 for the level balance, which goes back to 0.
  level.Reset();  // a restart of the same level
  EXPECT_TRUE(Logged(gd::LogLevel::Message, "Level Data resetting"));
  EXPECT_EQ(level.Balance(), 120);  // what the player has now, earlier attempt included
  EXPECT_EQ(level.LevelBalance(), 0);
  EXPECT_EQ(level.CollectedPower(), 0);
  EXPECT_FALSE(level.IsCarSelected);
  EXPECT_EQ(level.NotEnoughMoneyTimes, 0);
  EXPECT_EQ(level.TotalPowerThatCanBeCollected, 0);
  // A restart raises the key hook but no money or power hook, so it does not redraw those displays
  // by itself.
  EXPECT_EQ(calls, (std::vector<std::string>{"keys"}));

  // These values survive a reset, IsLevelCompleted included, so they hold what was last set until
  // something writes them anew.
  EXPECT_EQ(level.CurrentLevelIndex, 4);
  EXPECT_EQ(level.minZ, 1);
  EXPECT_EQ(level.maxZ, 2);
  EXPECT_EQ(level.CarNitrous, (Nitrous{3, 2}));
  EXPECT_TRUE(level.IsLevelCompleted);
  EXPECT_EQ(level.parkingLotAreaPosition.z, 120);
}

TEST_F(LevelDataTest, StartsEmptyAndAbsentListenersChangeNothing) {
  ResetStatics();  // no listeners
  LevelData& level = LevelData::Instance();
  EXPECT_EQ(level.Balance(), 0);
  EXPECT_EQ(level.CurrentLevelGenerationData, nullptr);
  PlayerData::Instance().money = 10;
  level.Reset();
  level.AppendCurrentBalance(5);
  // 10 + 5 = 15, so paying 15 is allowed and brings the balance to 0, with no listener to call.
  level.SubtractCurrentBalance(15);
  level.UpdateCollectedPower(3);
  EXPECT_EQ(level.Balance(), 0);
  EXPECT_EQ(level.CollectedPower(), 3);
}

}  // namespace
}  // namespace game::test
