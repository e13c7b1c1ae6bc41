// Whole races in the booted game, played as a player would: from the end of the track the character walks into a
// selector ring with the on-screen joystick, stands there while it fills, then the race is driven by tapping the
// gear-up and nitrous buttons on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "e2e/RaceDriver.h"
#include "e2e/ScriptedPlayer.h"
#include "game/racing/CarActionController.h"
#include "game/racing/OpponentCar.h"
#include "game/state/PlayerData.h"
#include "game/ui/MenuManager.h"
#include "platform/input/Joystick.h"

namespace game {
namespace {

using e2e::RaceDriver;
using e2e::ScriptedPlayer;
using test::TestWorld;

// A returning player (tutorial done) with `keys` keys.
test::TestWorldOptions ReturningPlayer(int keys) {
  test::TestWorldOptions options;
  options.playerData =
      R"({"tutorialCompleted":true,"keyCount":)" + std::to_string(keys) + R"(,"isPerformanceMeasured":true})";
  return options;
}

struct Walk {
  bool arrived = false;
  double startedAt = -1;
  float distance = 0;          // on the ground, from where the walk began to the ring's centre
  float longestFrameStep = 0;  // the character's largest move in one frame: a walk, not a jump
};

// Walks the character into ring `index` and stays there until the choice is made or 10 s pass. Sets log.placed
// (the ring started counting) and log.chosen (the choice, T).
Walk WalkIntoRing(TestWorld& world, RaceDriver& race, ScriptedPlayer& player, int index) {
  Walk walk;
  gd::Transform* ring = race.Ring(index);
  if (!ring) {
    ADD_FAILURE() << "no ring " << index;
    return walk;
  }
  auto* selector = ring->gameObject()->GetComponent<CarSelector>();
  gd::Transform* character = world.Character()->transform();
  const gd::Vector3 start = character->position(), centre = ring->position();
  walk.distance = gd::Vector2{centre.x - start.x, centre.z - start.z}.Magnitude();
  walk.startedAt = race.Now();
  gd::Vector3 last = start;
  auto watch = [&] {
    walk.longestFrameStep = std::max(walk.longestFrameStep, (character->position() - last).Magnitude());
    last = character->position();
    if (race.log.placed < 0 && selector->IsCounting()) race.log.placed = race.Now();
    if (race.log.chosen < 0 && LevelData::Instance().IsCarSelected) race.log.chosen = race.Now();
  };
  walk.arrived = player.WalkTo(*ring, 0.25f, 20, watch);
  for (int i = 0; i < 600 && race.log.chosen < 0; ++i) {
    world.Step();
    watch();
  }
  return walk;
}

struct Driving {
  int gears = 0;
  int gearUpTaps = 0;
  bool nitrousTapped = false;
  bool launchEffects = false;  // shown right after the first tap
};

// From the end of the choice to the finish screen (or a minute): taps the gear-up button whenever it can be
// tapped, and nitrous right after the last upshift.
Driving RaceWithTheButtons(TestWorld& world, RaceDriver& race, ScriptedPlayer& player) {
  Driving driving;
  auto* car = static_cast<Car*>(race.PlayerCar());
  auto* motion = car->gameObject()->GetComponent<CarBehaviourController>();
  const float finishZ = race.Platform()->finishTrigger->transform()->position().z;
  for (int i = 0; i < 60 * 60 && race.log.finishScreen < 0; ++i) {
    if (race.log.manualRace >= 0) {
      driving.gears = static_cast<int>(motion->transmissionsTimesForManualShifting.size());
      if (driving.gearUpTaps == driving.gears && !driving.nitrousTapped && player.TapButton("NitrousButton")) {
        driving.nitrousTapped = true;
      } else if (player.TapButton("GearUpButton")) {
        if (++driving.gearUpTaps == 1) driving.launchEffects = car->ParticleEffectsPlayed();
      } else {
        world.Step();
      }
      // The finish line by position, for both cars, so the loser's time is known too.
      e2e::RaceLog& log = race.log;
      if (log.playerTime < 0 && race.PlayerCar()->transform()->position().z >= finishZ - 2.7f)
        log.playerTime = race.Now() - log.manualRace;
      if (log.opponentTime < 0 && race.OpponentCar()->transform()->position().z >= finishZ - 2.7f)
        log.opponentTime = race.Now() - log.manualRace;
    } else {
      EXPECT_FALSE(player.TapButton("GearUpButton")) << "gear-up is closed before the start, at " << race.Now();
      world.Step();
    }
  }
  return driving;
}

TEST(Race, WalkIntoTheKeyedCarsRingThenShiftOnTheButtonsToTheFinish) {
  TestWorld world(ReturningPlayer(1));
  ASSERT_TRUE(world.loaded);
  RaceDriver race(world);
  ScriptedPlayer player(world);
  race.StartRun();
  int levelEnds = 0;
  world.Events().SubscribeEvent(CharacterEventType::ON_LEVEL_END, [&] { ++levelEnds; });
  player.RunInTheRightEdgeLane([&] { return levelEnds > 0; });
  ASSERT_EQ(levelEnds, 1) << "the run reached the end of the track";
  ASSERT_TRUE(world.Get<gd::Joystick>()->gameObject()->activeInHierarchy());

  // Level 1's second car costs one key.
  auto* selector = race.Ring(1)->gameObject()->GetComponent<CarSelector>();
  ASSERT_EQ(selector->requiredKeyCount, 1);
  const int keysBefore = PlayerData::Instance().keyCount;
  ASSERT_GE(keysBefore, 1);

  const Walk walk = WalkIntoRing(world, race, player, 1);
  ASSERT_TRUE(walk.arrived) << "the joystick walked the character to the ring";
  ASSERT_GT(race.log.chosen, 0) << "the ring chose its car";
  ASSERT_TRUE(LevelData::Instance().IsCarSelected);
  EXPECT_EQ(PlayerData::Instance().keyCount, keysBefore - 1) << "the keyed car costs its one key";
  // At the walking speed: the straight line to the ring, a little longer for the easing off at the end.
  const float speed = world.Character()->CharacterMovementController->circularSpeed();
  EXPECT_GT(walk.distance, 2) << "a real walk, not a start inside the ring";
  // The ring's volume is met up to its corner: its half-width and the character's, along both axes.
  EXPECT_GE(race.log.placed - walk.startedAt, (walk.distance - (1.5f + 0.4f) * std::sqrt(2.0f)) / speed);
  EXPECT_LE(race.log.placed - walk.startedAt, walk.distance / speed + 0.5);
  EXPECT_LE(walk.longestFrameStep, speed * 2 * 0.02f + 1e-3f) << "no frame moves the character more than a walk";
  // Standing in the ring took the configured fill time.
  EXPECT_NEAR(race.log.chosen - race.log.placed, GameConfig::Instance().carSelectorTriggerDuration, 0.05);

  const Driving driving = RaceWithTheButtons(world, race, player);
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

  // Every gear was reached through the button, and nitrous fired.
  auto* playerCar = static_cast<Car*>(race.PlayerCar());
  auto* motion = playerCar->gameObject()->GetComponent<CarBehaviourController>();
  EXPECT_EQ(driving.gears, 5);
  EXPECT_EQ(driving.gearUpTaps, driving.gears);
  EXPECT_EQ(motion->CurrentGear(), driving.gears);
  EXPECT_TRUE(driving.nitrousTapped);
  EXPECT_TRUE(driving.launchEffects) << "the launch effects of the first upshift";

  // Prompt shifts and nitrous in the keyed car win: the winner is the car in front when the first one crossed,
  // and IsLevelCompleted says which.
  EXPECT_TRUE(log.playerFirst);
  EXPECT_GT(log.playerZAtFinish, log.opponentZAtFinish);
  // The opponent may still be short of the line when both stop, 2 s later: it shows no time then.
  EXPECT_TRUE(log.opponentTime < 0 || log.playerTime < log.opponentTime) << log.playerTime << " vs " << log.opponentTime;
  EXPECT_TRUE(LevelData::Instance().IsLevelCompleted);

  // Both cars stop at the finish screen: motion off, speed gliding to 0.
  auto* opponent = static_cast<OpponentCar*>(race.OpponentCar());
  EXPECT_FALSE(playerCar->actionController()->IsActive());
  EXPECT_FALSE(opponent->actionController()->IsActive());
  const float stoppedAt = playerCar->transform()->position().z;
  world.RunFor(1);
  EXPECT_EQ(playerCar->transform()->position().z, stoppedAt);
  EXPECT_EQ(PlayerData::Instance().keyCount, keysBefore - 1) << "paid once";
  EXPECT_EQ(TestWorld::Errors(), std::vector<std::string>{});
}

TEST(Race, SecondLevelIsWalkedAndRacedAgainWithTheSameCars) {
  TestWorld world(ReturningPlayer(0));
  ASSERT_TRUE(world.loaded);
  RaceDriver race(world);
  ScriptedPlayer player(world);
  race.StartAndEndTrack();
  ASSERT_TRUE(WalkIntoRing(world, race, player, 0).arrived);
  ASSERT_GT(race.log.chosen, 0);
  EXPECT_EQ(RaceWithTheButtons(world, race, player).gearUpTaps, 5);
  ASSERT_GT(race.log.finishScreen, 0);
  const bool won = LevelData::Instance().IsLevelCompleted;
  // The end screen's claim (called directly: the end screen is not built yet).
  world.Get<MenuManager>()->OnFinishGameWithoutAds();
  world.RunFor(2.5);
  EXPECT_FALSE(LevelData::Instance().IsCarSelected) << "a new level starts unchosen";
  EXPECT_EQ(race.Platform()->raceStatus(), RaceStatus::NOT_RACING);
  EXPECT_EQ(PlayerData::Instance().levelIndex, won ? 1 : 0);

  // The second race runs on the same platform and cars, walked to and driven the same way.
  race.log = {};
  ASSERT_TRUE(world.ClickButton("StartButton"));
  world.RunFor(0.7);
  world.Raise(CharacterEventType::ON_LEVEL_END);
  world.Step();
  const Walk walk = WalkIntoRing(world, race, player, 0);
  ASSERT_TRUE(walk.arrived);
  ASSERT_GT(race.log.chosen, 0);
  EXPECT_NEAR(race.log.chosen - race.log.placed, GameConfig::Instance().carSelectorTriggerDuration, 0.05);
  const Driving driving = RaceWithTheButtons(world, race, player);
  EXPECT_GT(race.log.finish, 0);
  EXPECT_EQ(driving.gearUpTaps, driving.gears) << "the buttons open again in the next race";
  EXPECT_TRUE(driving.nitrousTapped);
  EXPECT_NEAR(race.log.manualRace - race.log.chosen, 7, 0.05);
  EXPECT_NEAR(race.log.finishScreen - race.log.finish, 2, 0.05);
  EXPECT_EQ(TestWorld::Errors(), std::vector<std::string>{});
}

// A thumb that stays where the big button is shifts every gear: for the last one, which only the gear-up button
// takes, that button comes to the same spot.
TEST(Race, TheBigButtonsSpotShiftsEveryGear) {
  TestWorld world(ReturningPlayer(0));
  ASSERT_TRUE(world.loaded);
  RaceDriver race(world);
  race.StartAndEndTrack();
  race.ChooseCar(0);
  auto* motion = race.PlayerCar()->gameObject()->GetComponent<CarBehaviourController>();
  gd::Vector2 spot;
  int taps = 0, landed = 0;
  for (int i = 0; i < 60 * 60 && race.log.finishScreen < 0; ++i) {
    auto* shift = gd::EventSystem::FindSelectable(world.engine().scene(), "ShiftButton");
    if (race.log.manualRace < 0) {
      if (shift) spot = shift->GetComponent<gd::RectTransform>()->screenRect().center();
      world.Step();
      continue;
    }
    gd::Selectable* under = gd::EventSystem::HitTest(world.engine().scene(), spot);
    const int gear = motion->CurrentGear();
    if (under && under->interactable && gear < static_cast<int>(motion->transmissionsTimesForManualShifting.size())) {
      world.Tap(spot);
      ++taps;
      for (int k = 0; k < 600 && motion->CurrentGear() == gear; ++k) world.Step();  // the shift's glide
      landed += motion->CurrentGear() == gear + 1 ? 1 : 0;
    } else {
      world.Step();
    }
  }
  const int gears = static_cast<int>(motion->transmissionsTimesForManualShifting.size());
  ASSERT_GT(gears, 0);
  EXPECT_EQ(taps, gears);
  EXPECT_EQ(landed, gears) << "every tap on the one spot engaged the next gear";
  EXPECT_EQ(motion->CurrentGear(), gears);
}

}  // namespace
}  // namespace game
