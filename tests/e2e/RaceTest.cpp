// One whole race in the booted game, from the end of the track to the finish screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/RaceDriver.h"
#include "game/racing/CarActionController.h"
#include "game/racing/OpponentCar.h"
#include "game/state/PlayerData.h"
#include "game/ui/MenuManager.h"

namespace game {
namespace {

using e2e::RaceDriver;
using test::TestWorld;

// A returning player (tutorial done) with one key, so the keyed car of level 1 can be bought.
test::TestWorldOptions ReturningPlayer(int keys) {
  test::TestWorldOptions options;
  options.playerData =
      R"({"tutorialCompleted":true,"keyCount":)" + std::to_string(keys) + R"(,"isPerformanceMeasured":true})";
  return options;
}

TEST(Race, KeyedCarIsPaidForAndRacesOnTheTimeline) {
  TestWorld world(ReturningPlayer(1));
  ASSERT_TRUE(world.loaded);
  RaceDriver race(world);
  race.StartAndEndTrack();
  const int price = PlayerData::Instance().keyCount;
  ASSERT_EQ(price, 1);

  race.ChooseCar(1);
  ASSERT_TRUE(LevelData::Instance().IsCarSelected);
  EXPECT_EQ(PlayerData::Instance().keyCount, 0) << "the keyed car costs the one key";
  // Standing in the ring took the configured fill time (the character is seen from the next physics step).
  EXPECT_NEAR(race.log.chosen - race.log.placed, GameConfig::Instance().carSelectorTriggerDuration, 0.05);

  race.Race(0.1f);
  const e2e::RaceLog& log = race.log;
  const double T = log.chosen;
  EXPECT_NEAR(log.race - T, 4, 0.05);
  EXPECT_NEAR(log.carStart - T, 4, 0.05);
  EXPECT_NEAR(log.opponentStart - T, 4, 0.05);
  EXPECT_NEAR(log.manualRace - T, 7, 0.05);
  EXPECT_NEAR(log.opponentRace - T, 7, 0.05);
  ASSERT_GT(log.finish, 0) << "a car reached the finish";
  EXPECT_NEAR(log.finishScreen - log.finish, 2, 0.05);
  EXPECT_FALSE(world.Character()->gameObject()->activeSelf()) << "the character disappears for the race";

  // The winner is the car in front when the first one crossed, and IsLevelCompleted says which.
  EXPECT_EQ(log.playerFirst, log.playerZAtFinish > log.opponentZAtFinish);
  EXPECT_EQ(LevelData::Instance().IsLevelCompleted, log.playerFirst);
  EXPECT_EQ(race.driver->upshifts, 5);
  EXPECT_TRUE(race.driver->nitrousFired);

  // Both cars stop at the finish screen: motion off, speed gliding to 0.
  auto* player = static_cast<Car*>(race.PlayerCar());
  auto* opponent = static_cast<OpponentCar*>(race.OpponentCar());
  EXPECT_FALSE(player->actionController()->IsActive());
  EXPECT_FALSE(opponent->actionController()->IsActive());
  const float stoppedAt = player->transform()->position().z;
  world.RunFor(1);
  EXPECT_EQ(player->transform()->position().z, stoppedAt);
  EXPECT_EQ(TestWorld::Errors(), std::vector<std::string>{});
}

TEST(Race, SecondLevelRacesAgainWithTheSameCars) {
  TestWorld world(ReturningPlayer(0));
  ASSERT_TRUE(world.loaded);
  RaceDriver race(world);
  race.StartAndEndTrack();
  race.ChooseCar(0);
  race.Race(0);
  ASSERT_GT(race.log.finishScreen, 0);
  const bool won = LevelData::Instance().IsLevelCompleted;
  // The end screen's claim (called directly: the end screen is not built yet).
  world.Get<MenuManager>()->OnFinishGameWithoutAds();
  world.RunFor(2.5);
  EXPECT_FALSE(LevelData::Instance().IsCarSelected) << "a new level starts unchosen";
  EXPECT_EQ(race.Platform()->raceStatus(), RaceStatus::NOT_RACING);
  EXPECT_EQ(PlayerData::Instance().levelIndex, won ? 1 : 0);

  // The second race runs on the same platform and cars.
  race.log = {};
  ASSERT_TRUE(world.ClickButton("StartButton"));
  world.RunFor(0.7);
  world.Raise(CharacterEventType::ON_LEVEL_END);
  world.Step();
  race.ChooseCar(0);
  race.Race(0);
  EXPECT_GT(race.log.finish, 0);
  EXPECT_NEAR(race.log.manualRace - race.log.chosen, 7, 0.05);
  EXPECT_EQ(TestWorld::Errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace game
