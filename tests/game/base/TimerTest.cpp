/*
 * Checks delayed calls made through Timer::Instance(): when they run, in what order, and what
 * cancels them. A test hands TimerWait an owner component, a wait in seconds and a callback, then
 * drives the engine by single ticks or by RunFor. Callbacks append to the inherited calls list, so
 * comparing that list proves both that a call ran and where it fell among the others. Time
 * advances only through those engine calls, so an expectation placed straight after TimerWait sees
 * the state before the frame loop has had a turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/base/GameCoreFixture.h"
#include "game/base/Timer.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;

class TimerTest : public testing::GameCoreTest {
 protected:
  // The returned callback holds its own copy of the name but reaches the list through this, so it
  // must not run after the fixture is gone.
  std::function<void()> Record(std::string name) {
    return [this, name] { calls.push_back(name); };
  }
};

// Marks the two update phases of a frame in the same list as the timer callbacks. The calls
// pointer must be set before the first tick, because both methods use it unchecked.
struct UpdateLogger : gd::Component {
  std::vector<std::string>* calls = nullptr;
  void Update() override { calls->push_back("update"); }
  void LateUpdate() override { calls->push_back("late"); }
};

TEST_F(TimerTest, InstanceCreatesOnePersistentTimerThenFindsIt) {
  EXPECT_EQ(engine.scene().FindObjectOfType<Timer>(), nullptr);
  Timer& first = Timer::Instance();
  Timer& second = Timer::Instance();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first.gameObject()->name(), "Timer");
  EXPECT_TRUE(first.gameObject()->persistent());
  EXPECT_EQ(engine.scene().FindObjectsOfType<Timer>().size(), 1u);
}

TEST_F(TimerTest, InstanceSearchesTheSceneEachTime) {
  Timer* placed = engine.scene().CreateObject("Services")->AddComponent<Timer>();
  EXPECT_EQ(&Timer::Instance(), placed);
  // Destroying the object that holds the timer forces the next Instance() to look again. A cached
  // pointer would hand back the dead component here instead of creating a new "Timer" object.
  engine.scene().Destroy(placed->gameObject());
  ASSERT_EQ(engine.scene().Find("Services"), nullptr);
  EXPECT_EQ(Timer::Instance().gameObject()->name(), "Timer");
  EXPECT_EQ(engine.scene().FindObjectsOfType<Timer>().size(), 1u);
}

TEST_F(TimerTest, ZeroWaitRunsFromTheFrameLoopAfterUpdate) {
  auto* logger = engine.scene().CreateObject("Logger")->AddComponent<UpdateLogger>();
  logger->calls = &calls;
  engine.Tick(kFrame);
  // Drops whatever the logger wrote in its first frame, so the comparisons below start from an
  // empty list.
  calls.clear();
  Timer::Instance().TimerWait(Timer::Instance(), 0, Record("deferred"));
  EXPECT_TRUE(calls.empty());  // not during the call
  engine.Tick(kFrame);
  EXPECT_EQ(calls, (Strings{"update", "deferred", "late"}));
  engine.Tick(kFrame);
  EXPECT_EQ(calls, (Strings{"update", "deferred", "late", "update", "late"}));  // once only
}

TEST_F(TimerTest, DeferredCallFromADeferredCallWaitsForALaterFrame) {
  Timer::Instance().TimerWait(Timer::Instance(), 0, [&] {
    calls.push_back("outer@" + std::to_string(engine.time().frameCount));
    Timer::Instance().TimerWait(Timer::Instance(), 0,
                                [&] { calls.push_back("inner@" + std::to_string(engine.time().frameCount)); });
  });
  engine.Tick(kFrame);
  engine.Tick(kFrame);
  EXPECT_EQ(calls, (Strings{"outer@1", "inner@2"}));
}

TEST_F(TimerTest, WaitsInGameTimeUnderTheTimeScale) {
  Timer::Instance().TimerWait(Timer::Instance(), 1.0f, Record("one second"));
  engine.time().timeScale = 0.5f;
  engine.RunFor(1.9);  // 0.95 s of game time
  EXPECT_TRUE(calls.empty());
  engine.time().timeScale = 0.0f;
  engine.RunFor(5.0);  // frozen
  EXPECT_TRUE(calls.empty());
  engine.time().timeScale = 0.5f;
  // Adds 0.1 s of game time to the 0.95 s already counted, giving 1.05 s, just past the one second
  // wait.
  engine.RunFor(0.2);
  EXPECT_EQ(calls, (Strings{"one second"}));
  EXPECT_GE(engine.time().time, 1.0 - 1e-4);
}

TEST_F(TimerTest, CallsRunInTheOrderTheirWaitsEnd) {
  Timer& timer = Timer::Instance();
  timer.TimerWait(timer, 0.5f, Record("half"));
  timer.TimerWait(timer, 0.1f, Record("tenth"));
  // Same wait as the call before it, so the expected list also fixes the tie: equal waits run in
  // the order they were asked for.
  timer.TimerWait(timer, 0.1f, Record("tenth again"));
  engine.RunFor(1.0);
  EXPECT_EQ(calls, (Strings{"tenth", "tenth again", "half"}));
}

TEST_F(TimerTest, NullCallbackEndsTheWaitWithoutACall) {
  Timer::Instance().TimerWait(Timer::Instance(), 0.1f, nullptr);
  // The wait is started even with no callback, so the routine count has to be checked before and
  // after it to show that it ends.
  EXPECT_EQ(engine.routines().RunningCount(), 1u);
  engine.RunFor(0.2);
  EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST_F(TimerTest, DestroyingTheTimerObjectDropsPendingCalls) {
  Timer::Instance().TimerWait(Timer::Instance(), 0.1f, Record("dropped"));
  engine.scene().Destroy(Timer::Instance().gameObject());
  engine.RunFor(0.5);
  EXPECT_TRUE(calls.empty());
}

// A deferred call belongs to the component whose state it touches: once that owner is gone the call is dropped,
// while the calls of owners that live on still run.
TEST_F(TimerTest, ACallWhoseOwnerIsDestroyedBeforeItsWaitEndsDoesNotRun) {
  struct Owner : gd::Component {};
  auto* gone = engine.scene().CreateObject("Gone")->AddComponent<Owner>();
  auto* kept = engine.scene().CreateObject("Kept")->AddComponent<Owner>();
  Timer::Instance().TimerWait(*gone, 0.2f, Record("gone"));
  Timer::Instance().TimerWait(*kept, 0.2f, Record("kept"));
  // Stops half-way through the 0.2 s waits. Both calls are still pending when one owner is
  // destroyed, and since their waits are equal only the owner can explain the different outcome.
  engine.RunFor(0.1);
  engine.scene().Destroy(gone->gameObject());
  engine.RunFor(0.3);
  EXPECT_EQ(calls, (Strings{"kept"}));
}

TEST_F(TimerTest, WaitThatIsNotANumberRunsOnTheNextFrameWithAWarning) {
  Timer::Instance().TimerWait(Timer::Instance(), std::numeric_limits<float>::quiet_NaN(), Record("nan"));
  EXPECT_TRUE(gd::Log::Contains("Timer.WaitForAction"));
  // Exactly one warning, so the bad wait is reported once and nothing else in the set-up warns.
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Warning), 1u);
  engine.Tick(kFrame);
  EXPECT_EQ(calls, (Strings{"nan"}));
}

}  // namespace
}  // namespace game
