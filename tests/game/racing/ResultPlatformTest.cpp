// The result platform in the booted game: the layout of a level's cars, the start of each level, the choice and
// the guards of the race start. The triggers are checked on their own below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/camera/CameraFollow.h"
#include "game/core/PlayerCharacter.h"
#include "game/level/LevelEnums.h"
#include "game/level/LevelGenerationData.h"
#include "game/level/LevelGenerator.h"
#include "game/racing/Car.h"
#include "game/racing/CarSelector.h"
#include "game/racing/FinishLineCamTrigger.h"
#include "game/racing/FinishTrigger.h"
#include "game/racing/OpponentCar.h"
#include "game/racing/ResultPlatformController.h"
#include "game/state/LevelCarBonuses.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "game/ui/MenuManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/WorldText.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using test::TestWorld;

// Builds a save of a player who is past the tutorial and owns `keys` keys. The count is spliced
// into the JSON as a bare number, so Returning(5) ends in "keyCount":5}.
test::TestWorldOptions Returning(int keys) {
  test::TestWorldOptions options;
  options.playerData =
      R"({"tutorialCompleted":true,"isPerformanceMeasured":true,"keyCount":)" + std::to_string(keys) + "}";
  return options;
}

// Boots the whole game for each test and counts ON_RACE events in `races`, so a test can tell both
// whether and how often the race began.
class ResultPlatformTest : public ::testing::Test {
 protected:
  // The world takes one step before the platform is looked up. Derived fixtures pass their own
  // options to start from a different save.
  explicit ResultPlatformTest(test::TestWorldOptions options = Returning(5)) : world(options) {
    world.Step();
    platform = world.Get<ResultPlatformController>();
    world.Events().SubscribeEvent(CharacterEventType::ON_RACE, [this] { ++races; });
  }
  // Stands 0 to 2 hold the cars the player can choose from; stand 3 shows the opponent's.
  const CarShowArea& Stand(int i) const { return platform->selectibleCarAreas[i]; }
  // The ring is reached through the spawn point's parent, so this relies on the stand's hierarchy
  // and gives null if the parent has no CarSelector.
  CarSelector* Ring(int i) const {
    return Stand(i).spawnPoint->transform().parent()->gameObject()->GetComponent<CarSelector>();
  }
  // Calls the platform's slot directly, which skips the ring's countdown and its key check. Tests
  // of the platform therefore need no walking character.
  void Choose(int stand) { ResultPlatformController::OnCarSelected(stand); }
  // A failed ASSERT here returns from this helper alone; the calling test carries on with the run
  // not started.
  void StartRun() {
    ASSERT_TRUE(world.ClickButton("StartButton"));
    world.RunFor(0.3);
  }

  TestWorld world;
  ResultPlatformController* platform = nullptr;
  int races = 0;
};

TEST_F(ResultPlatformTest, LaysOutTheLevelsCarsOnTheirStands) {
  ASSERT_NE(platform, nullptr);
  const LevelGenerationData& level = *LevelData::Instance().CurrentLevelGenerationData;
  ASSERT_EQ(platform->selectibleCarAreas.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CarSelection& car = level.selectableCarsInLevel[i];
    EXPECT_EQ(Ring(i)->id, i);
    EXPECT_EQ(Ring(i)->requiredKeyCount, car.price);
    EXPECT_EQ(Stand(i).priceText->text, car.price <= 0 ? "FREE" : std::to_string(car.price) + "\nKEYS");
    // The cast comes before the multiplication, so the fraction is dropped first: a power of 33.9
    // reads 99, not 101.
    EXPECT_EQ(Stand(i).basePowerText->text, std::to_string(static_cast<int>(car.CalculatePower()) * 3));
    RaceCarTemplate* copy = platform->SelectableCar(i);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->spawnedCar->activeSelf());
    EXPECT_EQ(copy->spawnedCar->transform().parent(), platform->transform());
    EXPECT_LT(
        gd::Vector3::Distance(copy->spawnedCar->transform().position(), Stand(i).spawnPoint->transform().position()),
        0.05f)
        << "(the pad under the spawn point pulses)";
  }
  // The opponent's stand follows the same rule as the others: whole part first, then times 3.
  EXPECT_EQ(Stand(3).basePowerText->text, std::to_string(static_cast<int>(level.opponentCar.CalculatePower()) * 3));
  EXPECT_EQ(platform->raceStatus(), RaceStatus::NOT_RACING);
  EXPECT_TRUE(platform->IsSingleOpponentCar());
  EXPECT_FALSE(platform->skyscrapers->activeSelf()) << "hidden while the player chooses";
}

// A restart lays out the same level again. Copies spawned anew would raise the count above 4, and
// copies left switched off would lower the number of active ones.
TEST_F(ResultPlatformTest, RegeneratingTheSameLevelReusesEveryCopy) {
  const std::size_t copies = platform->raceCarTemplates().size();
  EXPECT_EQ(copies, 4u);
  world.Raise(CharacterEventType::ON_RESTART);
  world.Step();
  EXPECT_EQ(platform->raceCarTemplates().size(), copies);
  int active = 0;
  for (const auto& car : platform->raceCarTemplates()) active += car->spawnedCar->activeSelf() ? 1 : 0;
  EXPECT_EQ(active, 4);
}

// Shown power is the whole part of the power sum times 3; prices of 0 or less are free.
TEST_F(ResultPlatformTest, PowerAndPriceTexts) {
  // The cases are written into a copy of the level, and LevelData is then pointed at that copy so
  // that GenerateSelectableCars reads the edited cars.
  LevelGenerationData level = *LevelData::Instance().CurrentLevelGenerationData;
  struct Case {
    float engine;
    int price;
    const char* power;
    const char* priceText;
  };
  // 33.9 and 34.0 sit on either side of a whole number: 33 * 3 = 99 and 34 * 3 = 102. A price of
  // -3 covers the range below zero.
  const std::vector<Case> cases = {{33.9f, 0, "99", "FREE"}, {34.0f, 12, "102", "12\nKEYS"}, {10, -3, "30", "FREE"}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    CarComponents values;
    values.enginePower = cases[i].engine;  // with the shipped engine weight 1 and nothing else
    level.selectableCarsInLevel[i].carSpecs = values;
    level.selectableCarsInLevel[i].price = cases[i].price;
  }
  LevelData::Instance().CurrentLevelGenerationData = &level;
  platform->GenerateSelectableCars();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Stand(static_cast<int>(i)).basePowerText->text, cases[i].power);
    EXPECT_EQ(Stand(static_cast<int>(i)).priceText->text, cases[i].priceText);
    // The ring keeps the price as given: the third case shows FREE, yet its requiredKeyCount is
    // still -3.
    EXPECT_EQ(Ring(static_cast<int>(i))->requiredKeyCount, cases[i].price);
  }
}

TEST_F(ResultPlatformTest, LevelStartOpensTheRingsAndResetsTheCollectedValues) {
  // Leaves something for the level start to undo: a choice has been signalled and engine power 40
  // collected.
  CarSelector::OnCarSelected.Invoke();
  LevelCarSpecData::Instance().SetEnginePower(40);
  StartRun();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Ring(i)->GetComponent<gd::BoxCollider>()->enabled());
  EXPECT_EQ(LevelCarSpecData::Instance().CarComponents().enginePower, 0);
  // These limits on LevelData are the ones the runner's free movement takes its z range from.
  EXPECT_FLOAT_EQ(LevelData::Instance().minZ, platform->minZ->transform().position().z);
  EXPECT_FLOAT_EQ(LevelData::Instance().maxZ, platform->maxZ->transform().position().z);
}

TEST_F(ResultPlatformTest, EndOfTrackShowsThePowerThePartsAdd) {
  StartRun();
  LevelCarSpecData::Instance().SetEnginePower(12.5f);  // engine weight 1
  world.Raise(CharacterEventType::ON_LEVEL_END);
  // Unlike the base power, the added power is neither cut to a whole number nor multiplied by 3.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Stand(i).addPowerText->text, "+12.5");
}

TEST_F(ResultPlatformTest, ChoiceParksTheModelInThePlayersRaceCarAndStartsTheRace4sLater) {
  StartRun();
  int menuCalls = 0;
  float basePower = 0;
  // The handler captures this test's locals by reference, so the event must not fire once the test
  // body has ended.
  MenuManager::OnCarSelected.Add([&](float base, float, float duration) {
    ++menuCalls;
    basePower = base;
    EXPECT_EQ(duration, 1);
  });
  Choose(1);
  EXPECT_TRUE(LevelData::Instance().IsCarSelected);
  // The displayed model itself moves under the player's race car, and a zero local position puts
  // it exactly on the car's origin.
  EXPECT_EQ(platform->SelectableCar(1)->spawnedCar->transform().parent(), platform->playerCar->transform());
  EXPECT_EQ(platform->SelectableCar(1)->spawnedCar->transform().localPosition(), (gd::Vector3{0, 0, 0}));
  EXPECT_TRUE(platform->skyscrapers->activeSelf());
  // Ring 0 is checked although stand 1 was chosen, since the choice has to close the other rings
  // too.
  EXPECT_FALSE(Ring(0)->GetComponent<gd::BoxCollider>()->enabled()) << "every ring closes";
  EXPECT_EQ(menuCalls, 1);
  const CarSelection& car = LevelData::Instance().CurrentLevelGenerationData->selectableCarsInLevel[1];
  // The menu receives the unrounded product, whereas the stand's text truncates first: 33.9 would
  // give 101.7 here and 99 there.
  EXPECT_FLOAT_EQ(basePower, car.CalculatePower() * 3);

  // The two runs bracket the 4 s delay: nothing at 3.9 s, started by 4.1 s.
  world.RunFor(3.9);
  EXPECT_EQ(races, 0);
  world.RunFor(0.2);
  EXPECT_EQ(races, 1);
  EXPECT_EQ(platform->raceStatus(), RaceStatus::RACING);
  EXPECT_TRUE(platform->finishTrigger->isTrigger()) << "armed for the race";
}

TEST_F(ResultPlatformTest, RaceStartsOnlyOnceAndOnlyAfterAChoice) {
  StartRun();
  // Entering the start trigger without a chosen car has to be ignored rather than remembered, so
  // the count is still 0 a step later.
  ResultPlatformController::OnStartRaceEntered();
  world.Step();
  EXPECT_EQ(races, 0) << "no car chosen yet";

  Choose(0);
  world.RunFor(1);
  ResultPlatformController::OnStartRaceEntered();  // the race start trigger, 1 s after the choice
  EXPECT_EQ(races, 1);
  // This reaches 5 s after the choice, past the 4 s at which the deferred start falls due, so a
  // second ON_RACE would show up in the count.
  world.RunFor(4);
  EXPECT_EQ(races, 1) << "the deferred start finds the race running";
}

TEST_F(ResultPlatformTest, UnknownStandChoosesNothing) {
  StartRun();
  // With four stands, index 7 is out of range: the choice is refused with a log line and
  // IsCarSelected stays false.
  Choose(7);
  EXPECT_FALSE(LevelData::Instance().IsCarSelected);
  EXPECT_TRUE(world.Logged("no car on stand 7"));
}

// Starts from the default options instead of a returning player's save, so the tutorial is still
// running.
class TutorialPlatformTest : public ResultPlatformTest {
 protected:
  TutorialPlatformTest() : ResultPlatformTest(test::TestWorldOptions{}) {}
};

TEST_F(TutorialPlatformTest, ChoiceDuringTheTutorialWaitsForItsRaceStep) {
  // A first start opens on the tutorial's overview of the result platform; leaving it brings the start screen.
  world.RunFor(1.1);
  ASSERT_TRUE(world.ClickButton("GoBackButton"));
  world.RunFor(0.6);
  StartRun();
  Choose(0);
  // Longer than the 4 s after which a choice outside the tutorial starts the race by itself.
  world.RunFor(5);
  EXPECT_EQ(races, 0) << "the tutorial's race step starts it";
  ResultPlatformController::OnStartRaceEntered();
  EXPECT_EQ(races, 1);
}

// The race's triggers on their own: two car objects pass through them.
class TriggerTest : public ::testing::Test {
 protected:
  // Statics are reset before the handlers are added, so calls left from an earlier test cannot add
  // to the counts.
  TriggerTest() {
    ResetStatics();
    gd::Log::SetPrintLevel(gd::LogLevel::Silent);
    PlayerCharacter::OnRaceCar.Add([this] { ++finishes; });
    CameraFollow::OnFinishLineCamera = [this](gd::Transform* at) { views.push_back(at); };
    finish = MakeTrigger("FinishLine", 100)->AddComponent<FinishTrigger>();
    gd::GameObject* cam = MakeTrigger("FinishLineCamTrigger", 50);
    viewpoint = engine.scene().CreateObject("FinishCamPoint");
    // Switched off while the component is added, so that targetCamTransform is set before the
    // trigger becomes active.
    cam->SetActive(false);
    cam->AddComponent<FinishLineCamTrigger>()->targetCamTransform = viewpoint;
    cam->SetActive(true);
    // The player's car is made before the opponent's, and the test where both cross in one step
    // depends on that order. Lanes at x = -2 and x = 2 keep the cars apart and within the
    // triggers' width of 10.
    player = MakeCar<Car>("Player", -2);
    opponent = MakeCar<OpponentCar>("Opponent", 2);
  }
  // The body runs before the members are destroyed, so the statics are reset while the counters
  // the handlers write to still exist.
  ~TriggerTest() override { ResetStatics(); }

  gd::GameObject* MakeTrigger(const char* name, float z) {
    gd::GameObject* object = engine.scene().CreateObject(name);
    object->transform().SetPosition({0, 0, z});
    auto* box = object->AddComponent<gd::BoxCollider>();
    box->SetTrigger(true);
    box->SetSize({10, 4, 1});
    return object;
  }
  template <class C>
  gd::GameObject* MakeCar(const char* name, float x) {
    gd::GameObject* object = engine.scene().CreateObject(name);
    object->transform().SetPosition({x, 0, 0});
    object->AddComponent<gd::BoxCollider>()->SetSize({2, 1.2f, 4.4f});
    object->AddComponent<C>();
    return object;
  }
  // Places the car at `z` in its own lane and runs one physics step. Nothing in between is
  // touched: a jump from 0 to 100 does not set off the camera trigger at 50.
  void DriveTo(gd::GameObject* car, float z) {
    gd::Vector3 p = car->transform().position();
    car->transform().SetPosition({p.x, p.y, z});
    engine.Tick(0.02f);
  }

  gd::Engine engine;
  FinishTrigger* finish = nullptr;
  gd::GameObject* viewpoint = nullptr;
  gd::GameObject* player = nullptr;
  gd::GameObject* opponent = nullptr;
  int finishes = 0;
  std::vector<gd::Transform*> views;
};

TEST_F(TriggerTest, FirstCarThroughTheFinishDecidesTheRace) {
  DriveTo(opponent, 100);
  EXPECT_FALSE(LevelData::Instance().IsLevelCompleted);
  EXPECT_EQ(finishes, 1);
  // The opponent is still standing in the trigger when the player arrives, so the finish has to
  // remember that the race is decided.
  DriveTo(player, 100);
  EXPECT_FALSE(LevelData::Instance().IsLevelCompleted) << "the later arrival counts for nothing";
  EXPECT_EQ(finishes, 1);
}

TEST_F(TriggerTest, PlayersCarFirstWinsEvenWhenBothCrossInOneStep) {
  player->transform().SetPosition({-2, 0, 100});
  opponent->transform().SetPosition({2, 0, 100});
  // One tick after both moves puts the two arrivals into the same trigger pass; using DriveTo
  // twice would separate them.
  engine.Tick(0.02f);
  EXPECT_EQ(finishes, 1);
  // Both arrive in one physics step; the first one reported decides, and here the player's car was made first.
  EXPECT_TRUE(LevelData::Instance().IsLevelCompleted);
}

TEST_F(TriggerTest, FinishLineCameraReactsToTheFirstCarOnly) {
  DriveTo(player, 50);
  DriveTo(opponent, 50);
  // An assertion, because the next line indexes the list.
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0], &viewpoint->transform());
}

}  // namespace
}  // namespace game
