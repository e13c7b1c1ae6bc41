/*
 * Checks how a car's part values become power, grip and a speed table, and how the race events
 * pass these on to the controller. Values enter through SetCarComponentValues, or through
 * CombineCarComponentValues, which applies collected percentages to a base record. ON_START then
 * derives power and speeds from them using the weights in the shared config, and the race events
 * use the resulting tables. Because loading alone does not refresh the speed table, tests that
 * need new speeds must fire ON_START after it. The last tests cover the finish glide and the
 * scripted moves of the car's transform.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RacingFixture.h"
#include "game/base/CarEventType.h"
#include "game/racing/CarBase.h"
#include "game/racing/RaceMenuView.h"
#include "game/state/LevelData.h"
#include "platform/tween/TweenManager.h"

namespace game::racing_test {
namespace {

using Floats = std::vector<float>;

class CarPowerModelTest : public RacingTest {};

// The size check guards the indexing below. A fatal assertion returns only from this helper, so
// the calling test carries on after a mismatch.
void ExpectFloats(const Floats& actual, const Floats& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << "entry " << i;
}

TEST_F(CarPowerModelTest, InitGivesAnEmptyRecordAChannelOfFiveWiredEventsAndAStandingController) {
  CarBase* car = MakeCar({1, 2, 3});
  EXPECT_EQ(car->carComponents, CarComponents{});
  ASSERT_NE(car->GetEventManager(), nullptr);
  const auto& events = car->GetEventManager()->events();
  // One event for each type the game fires: start, race, manual race, launch and finish line. A
  // single subscriber on each shows that Init wires its handler once.
  ASSERT_EQ(events.size(), 5u);
  for (const CarEvent& e : events) EXPECT_EQ(e.SubscriberCount(), 1u) << static_cast<int>(e.GetEventType());
  CarBehaviourController* controller = ControllerOf(car);
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->CurrentSpeed(), 0);
  EXPECT_EQ(controller->NitrousPower(), 1);
}

TEST_F(CarPowerModelTest, InitUsesTheControllerAlreadyOnTheObject) {
  gd::GameObject* object = engine.scene().CreateObject("Car");
  // The controller is on the object before CarBase::Init runs. A second one would split the state:
  // the events would drive one controller while GetComponent might return the other.
  CarBehaviourController* placed = object->AddComponent<CarBehaviourController>();
  object->AddComponent<CarBase>()->Init();
  EXPECT_EQ(object->GetComponents<CarBehaviourController>().size(), 1u);
  EXPECT_EQ(object->GetComponent<CarBehaviourController>(), placed);
}

TEST_F(CarPowerModelTest, CombiningRaisesEachPartByItsCollectedPercentage) {
  struct Case {
    const char* what;
    float collected;  // the same percentage for engine, turbo, intake, weight and tyres
    float engine, turbo, intake, weight, tyres;
  };
  // Each value is base * (1 + collected / 100). With 20 percent, engine 50 becomes 60 and turbo
  // 1.2 becomes 1.44; a bonus of -50 halves every part.
  const Case cases[] = {
      {"nothing bought", 0, 50, 1.2f, 1.5f, 10, 20},
      {"twenty percent", 20, 60, 1.44f, 1.8f, 12, 24},
      {"doubled", 100, 100, 2.4f, 3.0f, 20, 40},
      {"a negative bonus lowers", -50, 25, 0.6f, 0.75f, 5, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CarBase* car = MakeCar();
    CarComponents collected;
    collected.enginePower = collected.turbo = collected.intake = collected.weight = collected.tireQuality = c.collected;
    car->CombineCarComponentValues(ReferenceCar(), collected);
    EXPECT_FLOAT_EQ(car->carComponents.enginePower, c.engine);
    EXPECT_FLOAT_EQ(car->carComponents.turbo, c.turbo);
    EXPECT_FLOAT_EQ(car->carComponents.intake, c.intake);
    EXPECT_FLOAT_EQ(car->carComponents.weight, c.weight);
    EXPECT_FLOAT_EQ(car->carComponents.tireQuality, c.tyres);
    // The gear ratios have no percentage of their own and must come through from the base
    // unchanged.
    EXPECT_EQ(car->carComponents.speedRatioByGear, ReferenceCar().speedRatioByGear);
  }
}

TEST_F(CarPowerModelTest, TransmissionTimesShrinkByTheFactorButNeverBelowHalfASecond) {
  struct Case {
    Floats base;
    float factor;
    Floats expected;
  };
  // Each time is base * (1 - factor / 100), raised to 0.5 if it falls below. At 50, 1.2 becomes
  // 0.6, while 0.75 would become 0.375 and is lifted to 0.5. At 250 the product is negative, 2.0 *
  // -1.5 = -3, and the same floor catches it. A negative factor lengthens the time, 4 to 6.
  const Case cases[] = {
      {{2.0f, 0.75f, 1.0f, 1.2f, 2.0f}, 50, {1.0f, 0.5f, 0.5f, 0.6f, 1.0f}},
      {{0.3f, 1.0f, 0.5f}, 0, {0.5f, 1.0f, 0.5f}},  // no factor still lifts a short base time
      {{2.0f, 0.75f, 1.0f}, 100, {0.5f, 0.5f, 0.5f}},
      {{2.0f, 3.0f}, 250, {0.5f, 0.5f}},
      {{2.0f, 1.0f}, 10, {1.8f, 0.9f}},
      {{4.0f}, -50, {6.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.base) + " at " + std::to_string(c.factor));
    CarBase* car = MakeCar();
    CarComponents base = ReferenceCar();
    // Replaces only the times of the reference record, so the table length can differ from the
    // usual five gears.
    base.gearTransmissionTimes = c.base;
    CarComponents collected;
    collected.gearTransmissionFactor = c.factor;
    car->CombineCarComponentValues(base, collected);
    ExpectFloats(car->carComponents.gearTransmissionTimes, c.expected);
  }
}

TEST_F(CarPowerModelTest, NitrousIsANewRecordThatLevelDataHoldsAndTheBaseKeepsItsValues) {
  CarBase* car = MakeCar();
  const CarComponents base = ReferenceCar();
  CarComponents collected;
  // Both fields are percentages here, not a factor and seconds: 3 * 1.10 = 3.3 and 2 * 1.05 = 2.1.
  collected.nitrous = Nitrous{10, 5};
  car->CombineCarComponentValues(base, collected);
  EXPECT_FLOAT_EQ(car->carComponents.nitrous.factor, 3.3f);
  EXPECT_FLOAT_EQ(car->carComponents.nitrous.durationInSeconds, 2.1f);
  EXPECT_EQ(LevelData::Instance().CarNitrous, car->carComponents.nitrous);
  // Shows that the raised nitrous was not written through into the base, which would make the
  // bonus grow with each further combination.
  EXPECT_EQ(base.nitrous, (Nitrous{3, 2}));
}

TEST_F(CarPowerModelTest, CombiningTwiceFromOneBaseGivesEqualValuesAndChangesNeitherRecord) {
  CarBase* car = MakeCar();
  const CarComponents base = ReferenceCar();
  CarComponents collected;
  collected.enginePower = 20;
  collected.gearTransmissionFactor = 50;
  collected.nitrous = Nitrous{10, 5};
  const CarComponents collectedBefore = collected;
  // Marker values that neither record contains, so the checks at the end can tell whether the
  // combination wrote to these two fields. The collected factor of 50 shortens the times but must
  // not replace the 9.
  car->carComponents.speedByGear = {7, 7};
  car->carComponents.gearTransmissionFactor = 9;
  car->CombineCarComponentValues(base, collected);
  const CarComponents first = car->carComponents;
  // Starts again from the base and not from the car's current values. Otherwise the engine would
  // go from 50 to 60 and then to 72.
  car->CombineCarComponentValues(base, collected);
  EXPECT_EQ(car->carComponents, first);
  EXPECT_EQ(base, ReferenceCar());
  EXPECT_EQ(collected, collectedBefore);
  // Left alone by the combination.
  EXPECT_EQ(car->carComponents.speedByGear, (Floats{7, 7}));
  EXPECT_EQ(car->carComponents.gearTransmissionFactor, 9);
}

TEST_F(CarPowerModelTest, LoadingValuesKeepsTheSpeedTableAndTransmissionFactorUntilTheNextStart) {
  CarBase* opponent = MakeCar();
  opponent->SetCarComponentValues(ReferenceCar());
  opponent->GetEventManager()->InvokeEvent(CarEventType::ON_START);
  ExpectFloats(opponent->carComponents.speedByGear, {5, 10, 15, 20, 40});
  opponent->carComponents.gearTransmissionFactor = 9;

  CarComponents slower = ReferenceCar();
  slower.enginePower = 25;
  // A table and a factor that loading must ignore, unlike the engine value above, which is taken
  // over at once.
  slower.speedByGear = {1, 1, 1};
  slower.gearTransmissionFactor = 77;
  opponent->SetCarComponentValues(slower);
  EXPECT_EQ(opponent->carComponents.enginePower, 25);
  ExpectFloats(opponent->carComponents.speedByGear, {5, 10, 15, 20, 40});
  EXPECT_EQ(opponent->carComponents.gearTransmissionFactor, 9);

  // Only now does the weaker engine count: 25 at a weight of 2 gives power 50, half of the earlier
  // 100, so every speed halves.
  opponent->GetEventManager()->InvokeEvent(CarEventType::ON_START);
  ExpectFloats(opponent->carComponents.speedByGear, {2.5f, 5, 7.5f, 10, 20});
}

TEST_F(CarPowerModelTest, StartComputesPowerGripLaunchTimeAndTheSpeedTable) {
  struct Case {
    const char* what;
    float engineWeight, turboWeight, intakeWeight, weightWeight, tyreWeight;
    float power, grip, launchTime;
    Floats speeds;
  };
  // Power is the weighted sum of engine, turbo, intake and weight; in the second row 50 * 1 + 1.2
  // * 10 + 1.5 * 10 + 10 * 2 = 97. Grip is tyre quality times its weight, 20 * 0.5 = 10, and the
  // nonzero launch times equal 2 / grip. Speeds are power times the gear ratios, so the first is
  // 97 * 0.05 = 4.85.
  const Case cases[] = {
      {"engine only", 2, 0, 0, 0, 0.1f, 100, 2, 1, {5, 10, 15, 20, 40}},
      {"every part, left to right", 1, 10, 10, 2, 0.5f, 97, 10, 0.2f, {4.85f, 9.7f, 14.55f, 19.4f, 38.8f}},
      {"no weights: power 0", 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The weights are in place before the car is created and started, because ON_START computes
    // with the config and a later change would not reach power by itself.
    config->engineEffectPercentage = c.engineWeight;
    config->turboEffectPercentage = c.turboWeight;
    config->intakeEffectPercentage = c.intakeWeight;
    config->weightEffectPercentage = c.weightWeight;
    config->tyreEffectPercentage = c.tyreWeight;
    CarBase* car = MakeCar();
    car->SetCarComponentValues(ReferenceCar());
    car->GetEventManager()->InvokeEvent(CarEventType::ON_START);
    EXPECT_FLOAT_EQ(car->power, c.power);
    EXPECT_FLOAT_EQ(car->grip, c.grip);
    // Without grip the launch time is 0, not a division by zero; nothing reads it.
    EXPECT_FLOAT_EQ(car->launchTime, c.launchTime);
    ExpectFloats(car->carComponents.speedByGear, c.speeds);
  }
}

TEST_F(CarPowerModelTest, TyresTransmissionAndNitrousDoNotEnterThePower) {
  // All weights are nonzero, so a part that wrongly entered the sum would change the result. With
  // zero weights the test would pass without proving anything.
  config->engineEffectPercentage = config->turboEffectPercentage = config->intakeEffectPercentage =
      config->weightEffectPercentage = config->tyreEffectPercentage = 1;
  CarBase* car = MakeCar();
  CarComponents values = ReferenceCar();
  car->SetCarComponentValues(values);
  car->GetEventManager()->InvokeEvent(CarEventType::ON_START);
  const float power = car->power;
  // Far from the reference values, so that even a small contribution to power would be seen in the
  // comparison below.
  values.tireQuality = 500;
  values.gearTransmissionTimes = {9};
  values.speedRatioByGear = {1};
  values.nitrous = Nitrous{50, 50};
  car->SetCarComponentValues(values);
  car->GetEventManager()->InvokeEvent(CarEventType::ON_START);
  EXPECT_FLOAT_EQ(car->power, power);
}

// A subclass's handlers come after the base's, so on ON_START they already see the new power.
struct SubclassCar : CarBase {
  // The power found by the handler, one entry per ON_START, so the test sees both the value and
  // the number of calls.
  std::vector<float> powerSeen;
  void Init() override {
    // Must run first: it sets up the event channel that the next line uses, and handlers run in
    // the order they subscribed. Subscribing earlier would record the power from before this
    // start.
    CarBase::Init();
    GetEventManager()->SubscribeEvent(CarEventType::ON_START, [this] { powerSeen.push_back(power); });
  }
};

TEST_F(CarPowerModelTest, SubclassHandlersRunAfterTheBaseHandlers) {
  auto* car = engine.scene().CreateObject("Car")->AddComponent<SubclassCar>();
  car->Init();
  car->SetCarComponentValues(ReferenceCar());
  car->GetEventManager()->InvokeEvent(CarEventType::ON_START);
  // Engine 50 at the weight of 2 gives 100. A handler that ran before the base's would have
  // recorded the old power instead.
  EXPECT_EQ(car->powerSeen, (Floats{100}));
}

TEST_F(CarPowerModelTest, ManualRaceReportsTheGearCountAndHandsTheTablesToTheController) {
  std::vector<int> counts;
  RaceMenuView::OnShiftCountDetermined.Add([&](int n) { counts.push_back(n); });
  CarBase* car = MakeCar();
  CarComponents collected;
  collected.gearTransmissionFactor = 50;
  car->CombineCarComponentValues(ReferenceCar(), collected);
  car->GetEventManager()->InvokeEvent(CarEventType::ON_START);
  CarBehaviourController* controller = ControllerOf(car);
  // A gear other than 0, so the reset made by ON_MANUAL_RACE is visible in the check below.
  controller->SetCurrentGear(3);
  car->GetEventManager()->InvokeEvent(CarEventType::ON_MANUAL_RACE);
  EXPECT_EQ(counts, (std::vector<int>{5}));
  EXPECT_EQ(controller->CurrentGear(), 0);
  ExpectFloats(controller->transmissionsTimesForManualShifting, {1.0f, 0.5f, 0.5f, 0.6f, 1.0f});
  EXPECT_EQ(controller->CurrentSpeed(), 0);  // the car stands until the first upshift

  // The first upshift targets the first entry of the speed table.
  (void)controller->GearUp();
  // Longer than the first gear's shortened time of 1.0 s, so both the glide and the counter's wait
  // are over.
  engine.RunFor(1.5);
  EXPECT_FLOAT_EQ(controller->CurrentSpeed(), 5);
  EXPECT_EQ(controller->CurrentGear(), 1);
}

TEST_F(CarPowerModelTest, ManualRaceWithoutAShiftBarListenerStillPreparesTheController) {
  CarBase* car = MakeCar();
  car->SetCarComponentValues(ReferenceCar());
  // ON_START is left out on purpose in this test, and only the transmission times are compared,
  // since they come from the loaded values and not from the start computation.
  car->GetEventManager()->InvokeEvent(CarEventType::ON_MANUAL_RACE);
  EXPECT_EQ(ControllerOf(car)->transmissionsTimesForManualShifting, ReferenceCar().gearTransmissionTimes);
}

TEST_F(CarPowerModelTest, FinishLineGlidesTheSpeedToZeroOverThreeSecondsWithOutSine) {
  CarBase* car = MakeCar();
  car->SetCarComponentValues(ReferenceCar());
  car->GetEventManager()->InvokeEvent(CarEventType::ON_START);
  CarBehaviourController* controller = ControllerOf(car);
  car->GetEventManager()->InvokeEvent(CarEventType::ON_MANUAL_RACE);
  // Set after ON_MANUAL_RACE, which puts the counter at 0. From gear 4 a single upshift takes the
  // last table entry and reaches the top speed of 40.
  controller->SetCurrentGear(4);
  (void)controller->GearUp();  // up to 40 over 2 s
  engine.RunFor(2.5, 0.01f);
  ASSERT_FLOAT_EQ(controller->CurrentSpeed(), 40);

  car->GetEventManager()->InvokeEvent(CarEventType::ON_FINISH_LINE);
  EXPECT_FLOAT_EQ(controller->CurrentSpeed(), 40);  // returns at once; the glide moves from the next frame
  // Stops at 2.9 s, before the glide's end, and compares each frame with the curve. At frame 150
  // the share is 0.5 and the speed is 40 * (1 - sin(45 degrees)), about 11.7. The run after the
  // loop crosses the 3 s mark and must land exactly on 0.
  for (int frame = 1; frame <= 290; ++frame) {
    engine.Tick(0.01f);
    const float t = frame * 0.01f / 3.0f;
    ASSERT_NEAR(controller->CurrentSpeed(), 40 * (1 - std::sin(t * 3.14159265f / 2)), 1e-3) << "frame " << frame;
  }
  engine.RunFor(0.2, 0.01f);
  EXPECT_EQ(controller->CurrentSpeed(), 0);
}

TEST_F(CarPowerModelTest, LaunchEventDrivesTheCarBackToWhereItWasInitialised) {
  CarBase* car = MakeCar({0, 0, 10});
  // Moved after Init, so the car's present position and the one stored at initialisation differ,
  // and the launch has to cover the 50 units back to z = 10.
  car->transform()->SetPosition({0, 0, 60});
  car->GetEventManager()->InvokeEvent(CarEventType::ON_LAUNCH);
  engine.RunFor(0.5, 0.01f);
  const float halfway = car->transform()->position().z;
  EXPECT_GT(halfway, 10);
  EXPECT_LT(halfway, 60);
  // Brings the total to 1.1 s, by which the car must stand exactly on the stored position and not
  // merely close to it.
  engine.RunFor(0.6, 0.01f);
  EXPECT_EQ(car->transform()->position(), (gd::Vector3{0, 0, 10}));
}

TEST_F(CarPowerModelTest, DriveInAnimationTakesThreeSecondsInThreeMoves) {
  gd::GameObject* zone = engine.scene().CreateObject("RaceZone");
  // An offset parent makes local and world positions differ, so a move made in world space would
  // miss the expected local values.
  zone->transform().SetLocalPosition({4, 0, 0});
  gd::GameObject* object = engine.scene().CreateObject("Car", &zone->transform());
  object->transform().SetLocalPosition({10, 1, 5});
  object->transform().SetLocalEulerAngles({0, 90, 0});
  CarBase* car = object->AddComponent<CarBase>();
  car->Init();

  car->PlayerCarGoToRaceZone();
  gd::Transform& t = object->transform();
  // 100 frames make one second, the length of one move. Local x goes from 10 to 8, then to 4 and
  // finally to 0, while the height of 1 is kept until the last move.
  Ticks(100, 0.01f);
  EXPECT_NEAR(t.localPosition().x, 8, 1e-3);
  EXPECT_NEAR(t.localEulerAngles().y, 90, 1e-2);  // the turn starts with the second move
  Ticks(100, 0.01f);
  EXPECT_NEAR(t.localPosition().x, 4, 1e-3);
  EXPECT_NEAR(t.localPosition().y, 1, 1e-3);
  EXPECT_NEAR(t.localEulerAngles().y, 0, 1e-2);
  // Slightly over a second, so the last move is certain to end. The exact comparison and the tween
  // check below then show that the car rests at the parent's origin with nothing left to move it.
  engine.RunFor(1.05, 0.01f);
  EXPECT_EQ(t.localPosition(), (gd::Vector3{0, 0, 0}));
  EXPECT_FALSE(engine.tweens().IsTweening(&t));
}

}  // namespace
}  // namespace game::racing_test
