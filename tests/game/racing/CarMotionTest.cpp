/*
 * Checks how a car's speed and position change as simulated frames pass, mostly on a bare
 * CarBehaviourController and in two tests through the events of a CarBase. A table pair, seconds
 * and target speeds per gear, feeds the controller; a gear then glides the speed to its target on
 * game time while the wait before the next step runs on the wall clock. Distance comes from a
 * CarActionController calling MoveForward in physics steps, scaled by the nitrous factor. The
 * order matters in the manual tests: load the tables, which puts the gear counter at 0, then set
 * the gear, then shift and advance the engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "RacingFixture.h"
#include "game/base/CarEventType.h"
#include "game/racing/CarActionController.h"
#include "game/racing/CarBase.h"
#include "game/racing/CarBehaviourController.h"
#include "platform/scene/Transform.h"

namespace game::racing_test {
namespace {

using Floats = std::vector<float>;
const Floats kTimes = {2.0f, 0.75f, 1.0f, 1.2f, 2.0f};
const Floats kSpeeds = {5, 10, 15, 20, 40};

class CarMotionTest : public RacingTest {
 protected:
  // Nothing here calls MoveForward, so a controller made this way changes its speed but does not
  // travel. Tests that measure distance need MakeDrivenController instead.
  CarBehaviourController* MakeController(gd::Vector3 position = {}) {
    gd::GameObject* object = engine.scene().CreateObject("Car");
    object->transform().SetPosition(position);
    auto* controller = object->AddComponent<CarBehaviourController>();
    controller->Init(&object->transform(), position);
    return controller;
  }
  // A controller driven each physics step, as the race cars wire it.
  CarBehaviourController* MakeDrivenController() {
    CarBehaviourController* controller = MakeController();
    auto* action = controller->gameObject()->AddComponent<CarActionController>();
    (void)action->SubscribeOnRaceStarted([controller] { controller->MoveForward(); });
    // The action controller is off when added, so without this call the subscription above would
    // not run and the car would stand still at any speed.
    action->ActivateController();
    return controller;
  }
  // Gets a manual controller to `speed` through a short single-gear table; the counter is left at 0.
  void ReachSpeed(CarBehaviourController* controller, float speed) {
    // One entry of 0.5 s makes the first upshift go straight to the wanted speed. The 0.6 s run
    // below outlasts that glide, and loading the standard tables afterwards resets the gear but
    // keeps the speed reached.
    controller->StartRaceManual({0.5f}, {speed});
    (void)controller->GearUp();
    engine.RunFor(0.6, 0.02f);
    controller->StartRaceManual(kTimes, kSpeeds);
  }
  // Wall-clock time since `from` at which the task finished, stepping `frame` at a time (at most 10 s).
  double RunUntilDone(const gd::Task<>& task, double from, float frame = 0.01f) {
    // The condition is tested before the first tick, so a finished task costs no frame. The limit
    // of 1000 frames keeps a task that does not finish from hanging the test; the elapsed time is
    // returned in that case too, so callers must compare it with an expected value.
    for (int i = 0; i < 1000 && !task.done(); ++i) engine.Tick(frame);
    return engine.time().wallTime - from;
  }
};

TEST_F(CarMotionTest, AutomaticRaceEngagesEachGearWhenThePreviousGearsWallClockWaitEnds) {
  CarBehaviourController* controller = MakeController();
  // The probe keeps speed samples with their wall-clock times, which lets the test search
  // afterwards for the frame in which a gear took over.
  SpeedProbe* probe = Probe(controller);
  engine.RunFor(0.1, 0.01f);
  const double start = engine.time().wallTime;
  controller->StartRace(123.0f /* not used */, kTimes, kSpeeds);
  engine.RunFor(8.0, 0.01f);

  // A gear has begun in the first frame whose speed passes the previous gear's target.
  const double expectedStart[] = {2.0, 2.75, 3.75, 4.95};
  // Starts at gear 1 because gear 0 has no earlier target to pass. Gear 2, for example, has begun
  // once the speed exceeds 10, expected 2.0 + 0.75 = 2.75 s after the start.
  for (std::size_t gear = 1; gear < kSpeeds.size(); ++gear) {
    SCOPED_TRACE(gear);
    // Stays at -1 if no sample passes the target, which makes the lower bound below fail rather
    // than letting a missing gear slip through.
    double began = -1;
    for (const SpeedProbe::Sample& s : probe->samples)
      if (s.speed > kSpeeds[gear - 1]) {
        began = s.wallTime - start;
        break;
      }
    // The tiny tolerance only absorbs floating-point error: a gear may start a little late, since
    // waits end on frame boundaries, but not early.
    EXPECT_GE(began, expectedStart[gear - 1] - 1e-6);
    EXPECT_LE(began, expectedStart[gear - 1] + 0.025);  // a frame or two of slack per gear
  }
  // Top speed after 6.95 s, then it stays.
  for (const SpeedProbe::Sample& s : probe->samples) {
    const double t = s.wallTime - start;
    // The span from 6.9 to 7.0 s is left unchecked because frame rounding decides where around
    // 6.95 s the last glide lands. Samples taken before the start have a negative time and pass
    // with speed 0.
    if (t < 6.9) {
      EXPECT_LT(s.speed, 40) << "at " << t;
    } else if (t > 7.0) {
      EXPECT_EQ(s.speed, 40) << "at " << t;
    }
  }
}

TEST_F(CarMotionTest, AutomaticRaceWaitsOnTheWallClockNotOnGameTime) {
  double wall = 0;
  // From here the wall clock moves only when the test assigns to wall, while RunFor still advances
  // game time.
  engine.SetWallClock([&] { return wall; });
  CarBehaviourController* controller = MakeController();
  controller->StartRace(0, kTimes, kSpeeds);
  engine.RunFor(5.0, 0.02f);  // game time runs, the wall clock stands
  EXPECT_FLOAT_EQ(controller->CurrentSpeed(), 5);
  // Just past gear 0's 2 s wait, so gear 1 may start. Its 0.75 s glide fits into the 0.76 s of
  // game time that follows, but its wait would need the wall clock to reach about 2.76.
  wall = 2.01;
  engine.RunFor(0.76, 0.02f);
  EXPECT_FLOAT_EQ(controller->CurrentSpeed(), 10);  // gear 1 ran; its wait has not ended on the wall clock
  engine.RunFor(3.0, 0.02f);
  EXPECT_FLOAT_EQ(controller->CurrentSpeed(), 10);
}

TEST_F(CarMotionTest, AutomaticRaceThroughTheChannelUsesTheStartTables) {
  CarBase* car = MakeCar();
  car->SetCarComponentValues(ReferenceCar());
  // ON_START has to come first, as it computes the speed table that ON_RACE then hands to the
  // controller.
  car->GetEventManager()->InvokeEvent(CarEventType::ON_START);
  car->GetEventManager()->InvokeEvent(CarEventType::ON_RACE);
  CarBehaviourController* controller = ControllerOf(car);
  Ticks(190, 0.01f);
  // After 190 frames 1.9 s of gear 0's 2 s have gone, a share of 0.95. On an out-sine curve
  // towards 5 that gives 5 * sin(85.5 degrees), about 4.985, so the easing is checked and not just
  // the end value.
  EXPECT_NEAR(controller->CurrentSpeed(), 5 * std::sin(0.95f * 3.14159265f / 2), 1e-3);
  engine.RunFor(6.0, 0.01f);
  EXPECT_EQ(controller->CurrentSpeed(), 40);
}

TEST_F(CarMotionTest, AutomaticRaceWithoutGearsIsRefused) {
  CarBehaviourController* controller = MakeController();
  // Two kinds of bad input: empty tables, and tables of unequal length, where the second time has
  // no speed to go with it. Both must leave the car standing.
  controller->StartRace(0, {}, {});
  controller->StartRace(0, {1, 2}, {5});
  engine.RunFor(3.0);
  EXPECT_EQ(controller->CurrentSpeed(), 0);
  EXPECT_TRUE(LoggedError("CarBehaviourController.StartRace"));
}

TEST_F(CarMotionTest, ManualShiftsGlideToTheirGearsSpeedAndMoveTheCounterWhenTheWaitEnds) {
  struct Case {
    const char* what;
    bool up;
    int gear;
    float target;
    double duration;
    int gearAfter;
  };
  // A shift in either direction uses the table entry of the gear it leaves, and the counter moves
  // by one afterwards. Down from 3 therefore glides to 20 in 1.2 / 2 = 0.6 s, and down from 1 to
  // 10 in 0.75 / 2 = 0.375 s. The last upshift leaves the counter at 5, one past the final index.
  const Case cases[] = {
      {"up from 0 is the launch", true, 0, 5, 2.0, 1},
      {"up from 2", true, 2, 15, 1.0, 3},
      {"up into the last gear", true, 4, 40, 2.0, 5},
      {"down from 3: gear 3's speed in half its time", false, 3, 20, 0.6, 2},
      {"down from 1", false, 1, 10, 0.375, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CarBehaviourController* controller = MakeController();
    SpeedProbe* probe = Probe(controller);
    controller->StartRaceManual(kTimes, kSpeeds);
    // Must follow StartRaceManual, which sets the counter back to 0.
    controller->SetCurrentGear(c.gear);
    const double start = engine.time().wallTime;
    gd::Task<> shift = c.up ? controller->GearUp() : controller->GearDown();
    EXPECT_EQ(controller->CurrentGear(), c.gear);
    // Stops 50 ms short of the end, so both the pending task and the unfinished glide can be seen
    // before the final frames.
    engine.RunFor(c.duration - 0.05, 0.01f);
    EXPECT_FALSE(shift.done());
    EXPECT_EQ(controller->CurrentGear(), c.gear);  // only when the wait is over
    EXPECT_LT(probe->samples.back().speed, c.target);
    const double took = RunUntilDone(shift, start);
    EXPECT_NEAR(took, c.duration, 0.015);
    EXPECT_EQ(controller->CurrentGear(), c.gearAfter);
    // One more frame, so that the exact target check does not depend on whether the glide or the
    // wait finishes first within a frame.
    engine.Tick(0.01f);
    EXPECT_FLOAT_EQ(controller->CurrentSpeed(), c.target);
  }
}

TEST_F(CarMotionTest, ShiftsBeyondTheTableChangeNothingAndCompleteAtOnce) {
  CarBehaviourController* controller = MakeController();
  controller->StartRaceManual(kTimes, kSpeeds);
  // Gear 5 equals the table size, so there is no entry left for an upshift; gear 0 below is the
  // matching limit for a downshift.
  controller->SetCurrentGear(5);
  gd::Task<> up = controller->GearUp();
  EXPECT_TRUE(up.done());
  EXPECT_EQ(controller->CurrentGear(), 5);
  controller->SetCurrentGear(0);
  gd::Task<> down = controller->GearDown();
  EXPECT_TRUE(down.done());
  EXPECT_EQ(controller->CurrentGear(), 0);
  // A refused shift must not leave a glide behind that would move the speed in later frames.
  EXPECT_EQ(engine.tweens().ActiveCount(), 0u);
  engine.RunFor(1.0);
  EXPECT_EQ(controller->CurrentSpeed(), 0);
}

TEST_F(CarMotionTest, GlideWaitsItsWholeMillisecondsAndAnUnderMillisecondGlideDoesNotWait) {
  double wall = 0;
  engine.SetWallClock([&] { return wall; });
  CarBehaviourController* controller = MakeController();
  // Three upshifts in a row use these entries in order: 1200 ms, then 0.5 ms cut to 0, then 1.9 ms
  // cut to 1.
  controller->StartRaceManual({1.2f, 0.0005f, 0.0019f}, {10, 20, 30});
  gd::Task<> first = controller->GearUp();
  // One millisecond before the wait's end; the second step lands 0.1 ms after it. The wall clock
  // is set before the tick because the task is resumed while the engine ticks.
  wall = 1.199;
  engine.Tick(0.01f);
  EXPECT_FALSE(first.done());
  wall = 1.2001;
  engine.Tick(0.01f);
  EXPECT_TRUE(first.done());

  gd::Task<> instant = controller->GearUp();  // 0.5 ms: no wait at all, not even a frame
  EXPECT_TRUE(instant.done());
  EXPECT_EQ(controller->CurrentGear(), 2);

  gd::Task<> oneMs = controller->GearUp();  // 1.9 ms waits 1 ms
  EXPECT_FALSE(oneMs.done());
  // 1.1 ms lies past the truncated wait of 1 ms but short of both 1.9 ms and a rounded 2 ms, so
  // this passes only if the fraction is cut off.
  wall += 0.0011;
  engine.Tick(0.01f);
  EXPECT_TRUE(oneMs.done());
}

TEST_F(CarMotionTest, ShiftDurationIsTheGearTimeAndTenInTheLastGear) {
  CarBehaviourController* controller = MakeController();
  // The last time is 2.5 rather than 10, so the fixed 10 s reported for the last gear cannot be
  // mistaken for a table value.
  controller->StartRaceManual({2.0f, 0.75f, 1.0f, 1.2f, 2.5f}, kSpeeds);
  const float expected[] = {2.0f, 0.75f, 1.0f, 1.2f, 10.0f};
  for (int g = 0; g < 5; ++g) {
    controller->SetCurrentGear(g);
    EXPECT_FLOAT_EQ(controller->GetCurrentShiftDuration(), expected[g]) << "gear " << g;
  }
  // This check must come before gear 5 is queried, since that query is what logs the error.
  EXPECT_FALSE(LoggedError("GetCurrentShiftDuration"));
  controller->SetCurrentGear(5);
  EXPECT_EQ(controller->GetCurrentShiftDuration(), 0);
  EXPECT_TRUE(LoggedError("GetCurrentShiftDuration"));
}

TEST_F(CarMotionTest, EngineSoundPitchFollowsTheGearsShareOfTopSpeed) {
  std::vector<std::tuple<float, float, float>> calls;
  CarBehaviourController::OnChangeEngineSoundPitch.Add(
      [&](float from, float to, float duration) { calls.emplace_back(from, to, duration); });
  struct Case {
    Floats speeds;
    int gear;
    float from, to, duration;
  };
  const Floats times = {2.0f, 0.75f, 1.0f, 1.2f, 2.5f};
  // The end pitch is 1 + 2 * speed / top speed, and the start pitch is 1 + 0.45 * end pitch. Gear
  // 1 gives 10 / 40 = 0.25, so it ends at 1.5 and starts at 1.675. The start can lie above the
  // end, as it does here. Durations come from the time table except in the next-to-last gear.
  const Case cases[] = {
      {kSpeeds, 0, 1 + 0.45f * 1.25f, 1.25f, 2.0f},
      {kSpeeds, 1, 1 + 0.45f * 1.5f, 1.5f, 0.75f},
      {kSpeeds, 3, 1.9f, 2.0f, 2.0f},  // the next-to-last gear always takes 2 s
      {kSpeeds, 4, 2.35f, 3.0f, 2.5f},
      {{0, 0, 0, 0, 0}, 2, 1.45f, 1.0f, 1.0f},  // no top speed: idle pitch rather than a division by zero
  };
  CarBehaviourController* controller = MakeController();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gear);
    calls.clear();
    controller->StartRaceManual(times, c.speeds);
    controller->SetCurrentGear(c.gear);
    controller->ModifyEngineSound();
    // Fatal on purpose, because the lines below read the first call without another check.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FLOAT_EQ(std::get<0>(calls[0]), c.from);
    EXPECT_FLOAT_EQ(std::get<1>(calls[0]), c.to);
    EXPECT_FLOAT_EQ(std::get<2>(calls[0]), c.duration);
  }
  calls.clear();
  // Past the table there is no speed to compute a pitch from, so listeners must not be called at
  // all.
  controller->SetCurrentGear(5);
  controller->ModifyEngineSound();
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(LoggedError("ModifyEngineSound"));
}

TEST_F(CarMotionTest, NitrousMultipliesTheMotionOnceForItsDurationThenSnapsBack) {
  CarBehaviourController* controller = MakeDrivenController();
  ReachSpeed(controller, 20);
  gd::Transform* car = controller->transform();
  // Measures one frame's travel along z. At speed 20 a 0.02 s step covers 0.4, and a nitrous
  // factor of 3 makes it 1.2.
  auto stepDistance = [&] {
    const float z = car->position().z;
    engine.Tick(0.02f);  // one physics step per frame
    return car->position().z - z;
  };
  EXPECT_NEAR(stepDistance(), 0.4f, 1e-4);

  controller->ApplyNitrous(Nitrous{3, 2});
  // 25 frames are 0.5 s, the length of the ramp up to the full factor. The measured step adds one
  // frame, so the 72 below bring the total to 98 frames, and two more reach the 2 s end.
  Ticks(25, 0.02f);
  EXPECT_FLOAT_EQ(controller->NitrousPower(), 3);
  EXPECT_NEAR(stepDistance(), 1.2f, 1e-4);
  EXPECT_FLOAT_EQ(controller->CurrentSpeed(), 20);  // the speed itself is untouched
  Ticks(72, 0.02f);                                 // 1.96 s since the request
  EXPECT_FLOAT_EQ(controller->NitrousPower(), 3);
  Ticks(2, 0.02f);  // the burn ends 2 s after the request, ramp included
  EXPECT_EQ(controller->NitrousPower(), 1);
  EXPECT_NEAR(stepDistance(), 0.4f, 1e-4);
  // Runs well past the burn to show that no later tween or timer raises the factor again.
  engine.RunFor(5.0, 0.02f);
  EXPECT_EQ(controller->NitrousPower(), 1);
}

TEST_F(CarMotionTest, NitrousBurnEndsOnGameTime) {
  CarBehaviourController* controller = MakeController();
  // At half speed the 1 s burn lasts 2 s of real time. A burn timed by the wall clock would
  // already be over at the first check, after 1.5 s.
  engine.time().timeScale = 0.5f;
  controller->ApplyNitrous(Nitrous{2, 1});
  engine.RunFor(1.5, 0.02f);  // 0.75 s of game time
  EXPECT_FLOAT_EQ(controller->NitrousPower(), 2);
  engine.RunFor(0.6, 0.02f);
  EXPECT_EQ(controller->NitrousPower(), 1);
}

// A burn shorter than the 0.5 s ramp used to stay at full factor for ever: the ramp ended after the burn's end.
TEST_F(CarMotionTest, ABurnShorterThanItsRampStillEndsOnTime) {
  CarBehaviourController* controller = MakeController();
  controller->ApplyNitrous(Nitrous{3, 0.3f});
  engine.RunFor(0.2, 0.02f);
  EXPECT_GT(controller->NitrousPower(), 1);
  engine.RunFor(0.2, 0.02f);  // past the burn's end, before the ramp's
  EXPECT_EQ(controller->NitrousPower(), 1);
  // Passes the moment at which the 0.5 s ramp would have finished, so a ramp still running after
  // the burn would show up here.
  engine.RunFor(2.0, 0.02f);
  EXPECT_EQ(controller->NitrousPower(), 1) << "into the next race";
}

TEST_F(CarMotionTest, MotionIsAlongTheCarsForwardDirection) {
  CarBehaviourController* controller = MakeDrivenController();
  // A quarter turn about y points the car's forward axis from +z to +x. At speed 10, 50 steps of
  // 0.02 s then cover 10 units along x and none along z.
  controller->transform()->SetEulerAngles({0, 90, 0});
  ReachSpeed(controller, 10);
  // Taken after ReachSpeed, because the car is already moving while it gathers speed.
  const gd::Vector3 before = controller->transform()->position();
  Ticks(50, 0.02f);
  const gd::Vector3 moved = controller->transform()->position() - before;
  EXPECT_NEAR(moved.x, 10, 1e-3);
  EXPECT_NEAR(moved.z, 0, 1e-3);
}

TEST_F(CarMotionTest, ALaterGlideDecidesTheSpeedWhileAnEarlierOneStillRuns) {
  CarBase* car = MakeCar();
  car->SetCarComponentValues(ReferenceCar());
  car->GetEventManager()->InvokeEvent(CarEventType::ON_START);
  car->GetEventManager()->InvokeEvent(CarEventType::ON_MANUAL_RACE);
  CarBehaviourController* controller = ControllerOf(car);
  // Has to come after ON_MANUAL_RACE, which resets the gear to 0.
  controller->SetCurrentGear(3);
  gd::Task<> upshift = controller->GearUp();  // to 20 over 1.2 s
  engine.RunFor(0.4, 0.01f);
  const float s0 = controller->CurrentSpeed();
  ASSERT_GT(s0, 5);
  car->GetEventManager()->InvokeEvent(CarEventType::ON_FINISH_LINE);  // to 0 over 3 s

  // The stop's own curve holds every frame, also across the frame in which the upshift glide ends.
  for (int frame = 1; frame <= 299; ++frame) {
    engine.Tick(0.01f);
    // An out-sine glide from s0 down to 0. At frame 150 half the time has gone and 1 - sin(45
    // degrees) leaves about 0.29 of s0. The upshift has 0.8 s left when the stop begins, so it
    // ends near frame 80, inside this loop.
    const float expected = s0 * (1 - std::sin(frame * 0.01f / 3.0f * 3.14159265f / 2));
    ASSERT_NEAR(controller->CurrentSpeed(), expected, 1e-3) << "frame " << frame;
    if (frame == 1) {
      EXPECT_EQ(engine.tweens().ActiveCount(), 2u);  // the stop did not end the upshift glide
    }
  }
  EXPECT_TRUE(upshift.done());
  EXPECT_EQ(controller->CurrentGear(), 4);  // the upshift still completed its wait
  engine.RunFor(0.05, 0.01f);
  EXPECT_EQ(controller->CurrentSpeed(), 0);
}

TEST_F(CarMotionTest, SlowDownGlidesToAStandstillWithoutWaiting) {
  CarBehaviourController* controller = MakeController();
  ReachSpeed(controller, 12);
  // A 1 s glide: halfway through, the speed must lie strictly between 0 and 12, and after 1.05 s
  // it must be exactly 0.
  controller->SlowDown(1.0f);
  engine.RunFor(0.5, 0.01f);
  EXPECT_GT(controller->CurrentSpeed(), 0);
  EXPECT_LT(controller->CurrentSpeed(), 12);
  engine.RunFor(0.55, 0.01f);
  EXPECT_EQ(controller->CurrentSpeed(), 0);
}

TEST_F(CarMotionTest, ActionControllerCallsItsSubscribersOncePerPhysicsStepWhileActive) {
  auto* action = engine.scene().CreateObject("Car")->AddComponent<CarActionController>();
  int a = 0, b = 0;
  (void)action->SubscribeOnRaceStarted([&] { ++a; });
  CallbackId second = action->SubscribeOnRaceStarted([&] { ++b; });
  engine.RunFor(0.2, 0.02f);
  EXPECT_EQ(a, 0);  // off when added
  action->ActivateController();
  engine.Tick(0.04f);  // two physics steps in one frame
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 2);
  // The id removes just this one callback. In the next step a goes on to 3 while b stays at 2.
  action->UnsubscribeOnRaceStarted(second);
  engine.Tick(0.02f);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 2);
  action->DeactivateController();
  engine.RunFor(0.2, 0.02f);
  EXPECT_EQ(a, 3);
}

}  // namespace
}  // namespace game::racing_test
