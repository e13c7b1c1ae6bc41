// The player's and the opponent's cars: gear requests and their bounds, launch effects, the control slots, the
// speed report and the motion switch.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "RacingFixture.h"
#include "game/base/CarEventType.h"
#include "game/base/Timer.h"
#include "game/racing/Car.h"
#include "game/racing/CarActionController.h"
#include "game/racing/OpponentCar.h"
#include "game/racing/RaceMenuView.h"
#include "game/state/LevelData.h"
#include "platform/render/ParticleEffect.h"

namespace game::racing_test {
namespace {

// Records what the cars send to the race menu and the engine sound: handlers on the static hooks
// append to the vectors below in order of arrival, so a test can compare whole sequences. Starting
// a race already sends some reports, so a test clears a vector before the request it examines.
class CarTest : public RacingTest {
 protected:
  CarTest() {
    RaceMenuView::OnShifting.Add([this](bool b) { shifting.push_back(b); });
    RaceMenuView::OnShiftDurationDetermined.Add([this](float w, float d) { durations.emplace_back(w, d); });
    RaceMenuView::OnSpeedChanged.Add([this](int v) { speeds.push_back(v); });
    CarBehaviourController::OnChangeEngineSoundPitch.Add([this](float, float, float) { ++pitches; });
  }

  Car* MakePlayerCar(const char* name = "PlayerRaceCar") {
    gd::GameObject* object = engine.scene().CreateObject(name);
    gd::GameObject* smoke = engine.scene().CreateObject("Smoke", &object->transform());
    smoke->SetActive(false);
    Car* car = object->AddComponent<Car>();
    car->particleEffects = {smoke->AddComponent<gd::ParticleEffect>()};
    car->Init();
    return car;
  }
  // Values loaded, ON_START (power and speeds), then the manual race after the countdown.
  static void Race(CarBase* car) {
    // The values go in first because ON_START works from them: it already reports the first shift
    // bar fill.
    car->SetCarComponentValues(ReferenceCar());
    car->GetEventManager()->InvokeEvent(CarEventType::ON_START);
    car->GetEventManager()->InvokeEvent(CarEventType::ON_MANUAL_RACE);
  }
  bool EffectsShown(const Car* car) const { return car->particleEffects[0]->gameObject()->activeSelf(); }

  std::vector<bool> shifting;
  std::vector<std::tuple<float, float>> durations;
  std::vector<int> speeds;
  int pitches = 0;
};

TEST_F(CarTest, StartReportsTheFirstShiftBarFill) {
  Car* car = MakePlayerCar();
  car->SetCarComponentValues(ReferenceCar());
  car->GetEventManager()->InvokeEvent(CarEventType::ON_START);
  EXPECT_EQ(durations, (std::vector<std::tuple<float, float>>{{400.0f, 4.0f}}));
  EXPECT_FALSE(car->actionController()->IsActive()) << "the car stands through the countdown";
  car->GetEventManager()->InvokeEvent(CarEventType::ON_MANUAL_RACE);
  EXPECT_TRUE(car->actionController()->IsActive());
}

TEST_F(CarTest, UpshiftReportsItsDurationThenSignalsAroundTheGlide) {
  Car* car = MakePlayerCar();
  Race(car);
  durations.clear();
  Car::OnGearUp();
  EXPECT_EQ(durations, (std::vector<std::tuple<float, float>>{{400.0f, 2.0f}})) << "the first gear's time";
  // False marks the start of the glide, when the buttons go away, and true its end.
  EXPECT_EQ(shifting, std::vector<bool>{false});
  EXPECT_EQ(pitches, 1);
  engine.RunFor(2.05, 0.01f);
  EXPECT_EQ(shifting, (std::vector<bool>{false, true})) << "buttons back after the 2 s glide";
  EXPECT_EQ(ControllerOf(car)->CurrentGear(), 1);
}

// After the last upshift the counter equals the number of gears: neither request changes anything.
TEST_F(CarTest, RequestsAtTheTopGearChangeNothing) {
  Car* car = MakePlayerCar();
  Race(car);
  CarBehaviourController* motion = ControllerOf(car);
  // With five gears, 4 is the last counter value from which an upshift is accepted; its glide
  // takes the counter to 5.
  motion->SetCurrentGear(4);
  durations.clear();
  Car::OnGearUp();
  EXPECT_EQ(std::get<1>(durations.back()), 10.0f) << "the last gear reports 10";
  engine.RunFor(2.1, 0.01f);
  ASSERT_EQ(motion->CurrentGear(), 5);
  // Whatever the accepted upshift recorded goes now, so that anything found below comes from the
  // two refused requests.
  gd::Log::Clear();
  shifting.clear();
  durations.clear();
  pitches = 0;
  const float speed = motion->CurrentSpeed();

  Car::OnGearUp();
  Car::OnGearDown();
  engine.RunFor(1, 0.01f);
  EXPECT_EQ(motion->CurrentGear(), 5);
  EXPECT_TRUE(shifting.empty());
  EXPECT_TRUE(durations.empty());
  EXPECT_EQ(pitches, 0);
  // Exact equality: a glide started by either request would have moved the speed during that
  // second.
  EXPECT_EQ(motion->CurrentSpeed(), speed);
  EXPECT_TRUE(gd::Log::Lines().empty()) << "no table is read, so nothing is reported either";
}

TEST_F(CarTest, RequestsBeforeTheManualRaceChangeNothing) {
  Car* car = MakePlayerCar();
  // Only Init has run: with no values loaded and no event sent, the requests must be turned away
  // before they need a gear table.
  Car::OnGearUp();
  Car::OnGearDown();
  EXPECT_TRUE(shifting.empty());
  EXPECT_FALSE(EffectsShown(car));
  EXPECT_TRUE(gd::Log::Lines().empty());
}

TEST_F(CarTest, LaunchEffectsShowOnTheFirstUpshiftOfEachRace) {
  Car* car = MakePlayerCar();
  Race(car);
  Car::OnGearUp();
  EXPECT_TRUE(EffectsShown(car));
  engine.RunFor(1.4, 0.01f);
  EXPECT_TRUE(EffectsShown(car));
  engine.RunFor(0.2, 0.01f);
  EXPECT_FALSE(EffectsShown(car)) << "hidden 1.5 s later";
  // That makes 2.1 s in all, past the 2 s glide, so the next upshift is not refused for coming too
  // early.
  engine.RunFor(0.5, 0.01f);
  Car::OnGearUp();
  EXPECT_FALSE(EffectsShown(car)) << "not on the second upshift";

  // The finish line clears the played mark; without that, the next launch of this same car would
  // show nothing.
  car->GetEventManager()->InvokeEvent(CarEventType::ON_FINISH_LINE);
  EXPECT_FALSE(car->actionController()->IsActive());
  EXPECT_FALSE(car->ParticleEffectsPlayed());
  engine.RunFor(3.5, 0.01f);
  Race(car);
  Car::OnGearUp();
  EXPECT_TRUE(EffectsShown(car)) << "the next race's launch shows them again";
}

TEST_F(CarTest, ControlsDriveTheCarEnabledLast) {
  Car* first = MakePlayerCar("First");
  Car* second = MakePlayerCar("Second");
  Race(first);
  Race(second);
  // OnGearUp is one static slot shared by both cars, so the second car, enabled last, has taken it
  // from the first.
  Car::OnGearUp();
  EXPECT_EQ(first->ParticleEffectsPlayed(), false);
  EXPECT_EQ(second->ParticleEffectsPlayed(), true);
}

TEST_F(CarTest, NitrousUsesTheRaceNitrousOfTheLevel) {
  Car* car = MakePlayerCar();
  Race(car);
  // The boost is put in the level only after the race has begun, so it has to be read when the
  // request arrives.
  LevelData::Instance().CarNitrous = Nitrous{3, 2};
  Car::OnNitrous();
  engine.RunFor(0.6, 0.01f);
  EXPECT_FLOAT_EQ(ControllerOf(car)->NitrousPower(), 3);
  EXPECT_EQ(ControllerOf(car)->CurrentSpeed(), 0) << "before the first upshift the car still stands";
  // 2.1 s after the request the 2 s burn is over and the power is back at 1, a factor that leaves
  // the motion as it is.
  engine.RunFor(1.5, 0.01f);
  EXPECT_FLOAT_EQ(ControllerOf(car)->NitrousPower(), 1);
}

// 0.4 units in a 0.02 s step: 20 units/s x 0.36 x 13.99 = 100.728, shown as 101.
TEST_F(CarTest, SpeedReportOfOnePhysicsStep) {
  Car* car = MakePlayerCar();
  Race(car);
  speeds.clear();
  // Moved by hand, as the car stands before its first upshift: the report comes from the change of
  // position, not from the controller's speed.
  car->transform()->SetPosition({0, 0, 0.4f});
  engine.Tick(0.02f);
  ASSERT_FALSE(speeds.empty());
  EXPECT_EQ(speeds.back(), 101);
  engine.Tick(0.02f);
  EXPECT_EQ(speeds.back(), 0) << "standing still in the next step";
}

TEST_F(CarTest, OpponentMovesFromItsRaceUntilTheFinishLine) {
  gd::GameObject* object = engine.scene().CreateObject("OpponentRaceCar");
  auto* opponent = object->AddComponent<OpponentCar>();
  opponent->Init();
  opponent->SetCarComponentValues(ReferenceCar());
  opponent->GetEventManager()->InvokeEvent(CarEventType::ON_START);
  // A second after ON_START alone the car must not have moved; the opponent sets off on ON_RACE,
  // not on the manual race event that the player's car waits for.
  engine.RunFor(1, 0.01f);
  EXPECT_EQ(object->transform().position().z, 0);
  opponent->GetEventManager()->InvokeEvent(CarEventType::ON_RACE);
  EXPECT_TRUE(opponent->actionController()->IsActive());
  engine.RunFor(3, 0.01f);
  const float z = object->transform().position().z;
  EXPECT_GT(z, 0);
  opponent->GetEventManager()->InvokeEvent(CarEventType::ON_FINISH_LINE);
  engine.RunFor(1, 0.01f);
  // Exact equality after another second rules out any coasting.
  EXPECT_EQ(object->transform().position().z, z) << "stops where it is at once";
}

}  // namespace
}  // namespace game::racing_test
