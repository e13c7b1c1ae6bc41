// The balance of every authored level: a player who buys the parts it can afford and shifts the moment the
// buttons allow beats the level's opponent; one who buys nothing and shifts a second late loses most levels.
//
// The run is not played here: the strong player's purchases are made through the collected car values, as a gate
// sale makes them, in track order while its money lasts. Its money is three quarters of the level's money pick-ups
// (the share the content is tuned for; reductive pick-ups avoided). Both race the level's free car.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/RaceDriver.h"
#include "game/level/LevelPoolManager.h"
#include "game/runner/CollectibleBase.h"

namespace game {
namespace {

using e2e::RaceDriver;
using test::TestWorld;

constexpr int kLevels = 15;

struct Result {
  bool won = false;
  double playerTime = -1, opponentTime = -1;
  int bought = 0, gates = 0;
  int shownFree = 0, shownOpponent = 0;  // the power figures on the stands
};

// Buys the level's gates in track order while the money lasts; returns how many it bought.
int BuyAffordableGates(const TestWorld& world, int* gateCount) {
  const LevelGenerationData& level = *LevelData::Instance().CurrentLevelGenerationData;
  int pickups = 0;
  for (CollectibleBase* c : world.boot().levelPoolManager()->collectibleBases())
    if (c->Active() && c->CollectibleType() == CollectibleType::NUTRITIVE) ++pickups;
  float money = 0.75f * static_cast<float>(pickups * GameConfig::Instance().collectibleValue);
  int bought = 0;
  *gateCount = 0;
  for (const LevelSection& section : level.levelSections)
    for (const GateData& gate : section.gateDatas) {
      ++*gateCount;
      if (gate.pieceValue <= 0 || gate.gatePrice > money) continue;
      money -= gate.gatePrice;
      LevelCarSpecData::Instance().SetValueByCarPieceType(gate.pieceType, gate.pieceValue);
      ++bought;
    }
  return bought;
}

// The level's free car, with the parts bought as above when `buy`, every upshift `shiftDelay` seconds after the
// buttons allow it.
Result RaceLevel(int index, bool buy, float shiftDelay) {
  test::TestWorldOptions options;
  options.startLevel = index;
  options.playerData = R"({"tutorialCompleted":true,"isPerformanceMeasured":true})";
  TestWorld world(options);
  Result result;
  if (!world.loaded) return result;
  RaceDriver race(world);
  race.StartAndEndTrack();
  const LevelGenerationData* level = LevelData::Instance().CurrentLevelGenerationData;
  if (!level) return result;
  result.shownFree = static_cast<int>(level->selectableCarsInLevel[0].CalculatePower()) * 3;
  result.shownOpponent = static_cast<int>(level->opponentCar.CalculatePower()) * 3;
  if (buy) result.bought = BuyAffordableGates(world, &result.gates);
  race.ChooseCar(0);
  race.Race(shiftDelay);
  result.won = race.log.finish > 0 && race.log.playerFirst;
  result.playerTime = race.log.playerTime;
  result.opponentTime = race.log.opponentTime;
  EXPECT_GT(race.log.finish, 0) << "level " << index + 1 << ": nobody finished";
  return result;
}

TEST(Balance, StrongPlayerWinsEveryLevelAndALatePlayerLosesMost) {
  int weakWins = 0;
  std::printf("level | strong: bought/gates, time vs opponent | late shifter: time vs opponent\n");
  for (int i = 0; i < kLevels; ++i) {
    Result strong = RaceLevel(i, true, 0.0f);
    Result weak = RaceLevel(i, false, 1.0f);
    // A car still short of the line when both stop (2 s after the winner) shows no time.
    auto time = [](double t) { return t < 0 ? std::string("  --  ") : std::to_string(t).substr(0, 6); };
    std::printf("%5d | %2d/%-2d %s s vs %s s  %s | %s s vs %s s  %s\n", i + 1, strong.bought, strong.gates,
                time(strong.playerTime).c_str(), time(strong.opponentTime).c_str(), strong.won ? "won " : "lost",
                time(weak.playerTime).c_str(), time(weak.opponentTime).c_str(), weak.won ? "won" : "lost");
    EXPECT_TRUE(strong.won) << "level " << i + 1;
    weakWins += weak.won ? 1 : 0;
  }
  EXPECT_LT(weakWins * 2, kLevels) << "a late shifter without parts wins " << weakWins << " of " << kLevels;
}

// The first levels teach: the free car without a part wins with a quarter-second thumb and loses when every shift
// comes 0.6 s late, so the shifting itself decides.
TEST(Balance, FirstLevelsAreWonByAQuarterSecondThumbAndLostWhenEveryShiftIsLate) {
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    const Result thumb = RaceLevel(i, false, 0.25f);
    const Result late = RaceLevel(i, false, 0.6f);
    std::printf("level %d, free car, no parts: 0.25 s late %.3f s, 0.6 s late %.3f s, opponent %.3f s\n", i + 1,
                thumb.playerTime, late.playerTime, thumb.opponentTime);
    EXPECT_TRUE(thumb.won);
    EXPECT_FALSE(late.won);
  }
}

// The figures on the stands rank the cars as the race does for a typical thumb (0.3 s from the button to the
// shift): the car with the higher figure wins, wherever the two figures are more than 2 % apart.
TEST(Balance, PowerFiguresRankTheCarsAsATypicalThumbRacesThem) {
  for (int i = 0; i < kLevels; ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    const Result r = RaceLevel(i, false, 0.3f);
    std::printf("level %2d: free car %d vs opponent %d: %s by %.3f s\n", i + 1, r.shownFree, r.shownOpponent,
                r.won ? "won" : "lost", r.opponentTime - r.playerTime);
    if (std::abs(r.shownFree - r.shownOpponent) * 50 <= r.shownOpponent) continue;
    EXPECT_EQ(r.won, r.shownFree > r.shownOpponent) << r.shownFree << " vs " << r.shownOpponent;
  }
}

}  // namespace
}  // namespace game
