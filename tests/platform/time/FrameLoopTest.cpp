/*
 * Drives an Engine by hand with chosen frame lengths and checks when components, routines, tasks
 * and posted work run. Results are exact frame numbers, because a wait ends in a frame and not at
 * the moment its time falls due. Routines follow game time, which the time scale slows, while
 * tasks awaiting a Delay follow the wall clock. The routine tests share one global log, so each
 * clears it before starting anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/time/Task.h"

namespace gd {
namespace {

std::vector<std::string> g_log;

struct FixedCounter : Component {
  int fixed = 0, updates = 0;
  void FixedUpdate() override {
    ++fixed;
    // Inside a fixed step deltaTime reads as the step length, although the test's frames last 1/60
    // s and half of them run at half speed.
    EXPECT_FLOAT_EQ(Engine::Current().time().deltaTime, 0.02f);
  }
  void Update() override { ++updates; }
};

// One second of game time gives 1 / 0.02 = 50 steps. The next real second at half speed adds 0.5 /
// 0.02 = 25, making 75, and a scale of zero adds none.
TEST(FrameLoop, FixedStepsFollowGameTime) {
  Engine e;
  auto* c = e.scene().CreateObject("A")->AddComponent<FixedCounter>();
  e.Tick(0.0f);  // Start only
  e.RunFor(1.0, 1.0f / 60.0f);
  EXPECT_EQ(c->fixed, 50);
  e.time().timeScale = 0.5f;
  e.RunFor(1.0, 1.0f / 60.0f);
  EXPECT_EQ(c->fixed, 75);
  EXPECT_NEAR(e.time().time, 1.5, 1e-4);
  EXPECT_NEAR(e.time().unscaledTime, 2.0, 1e-4);
  e.time().timeScale = 0.0f;
  e.Tick(0.1f);
  EXPECT_EQ(c->fixed, 75);
  // Update runs once a frame whatever the scale: the zero-length tick, 60 + 60 frames from the two
  // runs, and the paused tick make 122.
  EXPECT_EQ(c->updates, 122);
}

// The cap applies to game time alone; unscaled and wall time still take the full two seconds of
// the frame.
TEST(FrameLoop, LongFrameIsCappedForGameTime) {
  Engine e;
  e.Tick(2.0f);
  EXPECT_NEAR(e.time().time, Time::kMaximumDeltaTime, 1e-6);
  EXPECT_NEAR(e.time().unscaledTime, 2.0, 1e-6);
  EXPECT_NEAR(e.time().wallTime, 2.0, 1e-6);
}

struct RoutineOwner : Component {
  // The tag is taken by value so that the coroutine keeps its own copy across the wait; a
  // reference could dangle by the time the end entry is written.
  Routine Wait(float s, std::string tag) {
    g_log.push_back(tag + ":begin@" + std::to_string(Engine::Current().time().frameCount));
    co_await WaitForSeconds{s};
    g_log.push_back(tag + ":end@" + std::to_string(Engine::Current().time().frameCount));
  }
  Routine Frames() {
    co_await NextFrame{};
    g_log.push_back("f1@" + std::to_string(Engine::Current().time().frameCount));
    co_await NextFrame{};
    g_log.push_back("f2@" + std::to_string(Engine::Current().time().frameCount));
  }
};

// The start entry is there before any tick, so the body runs up to its first wait at once. At
// frame 3 only 0.09 s have passed, so the 0.1 s wait ends in frame 4, at 0.12 s.
TEST(Routines, GameTimeWaitResumesInFirstFrameAtOrPastTheTime) {
  g_log.clear();
  Engine e;
  auto* o = e.scene().CreateObject("A")->AddComponent<RoutineOwner>();
  o->StartRoutine(o->Wait(0.1f, "w"));
  EXPECT_EQ(g_log, (std::vector<std::string>{"w:begin@0"}));
  for (int i = 0; i < 4; ++i) e.Tick(0.03f);  // t = 0.03, 0.06, 0.09, 0.12
  EXPECT_EQ(g_log, (std::vector<std::string>{"w:begin@0", "w:end@4"}));
}

TEST(Routines, ZeroWaitAndNextFrameNeverResumeInTheStartingFrame) {
  g_log.clear();
  Engine e;
  auto* o = e.scene().CreateObject("A")->AddComponent<RoutineOwner>();
  o->StartRoutine(o->Wait(0.0f, "z"));
  o->StartRoutine(o->Frames());
  // The one entry is z:begin; Frames has started too but logs nothing before its first wait.
  EXPECT_EQ(g_log.size(), 1u);
  e.Tick(0.01f);
  e.Tick(0.01f);
  // Both resume in frame 1 in the order they were started, and the second NextFrame needs a
  // further frame.
  EXPECT_EQ(g_log, (std::vector<std::string>{"z:begin@0", "z:end@1", "f1@1", "f2@2"}));
}

TEST(Routines, TimeScaleSlowsGameTimeWaits) {
  g_log.clear();
  Engine e;
  e.time().timeScale = 0.5f;
  auto* o = e.scene().CreateObject("A")->AddComponent<RoutineOwner>();
  o->StartRoutine(o->Wait(0.1f, "s"));
  // Each frame adds 0.02 * 0.5 = 0.01 s of game time, so reaching the wait's end exactly has to
  // count as done.
  for (int i = 0; i < 10; ++i) e.Tick(0.02f);  // 0.1 s game time at frame 10
  EXPECT_EQ(g_log.back(), "s:end@10");
}

TEST(Routines, DeactivatingOwnerStopsItsRoutines) {
  g_log.clear();
  Engine e;
  GameObject* go = e.scene().CreateObject("A");
  auto* o = go->AddComponent<RoutineOwner>();
  RoutineHandle h = o->StartRoutine(o->Wait(0.05f, "d"));
  EXPECT_TRUE(e.routines().IsRunning(h));
  go->SetActive(false);
  EXPECT_FALSE(e.routines().IsRunning(h));
  go->SetActive(true);
  e.RunFor(0.2);
  // Only the begin entry remains: activating the owner again does not revive a stopped routine,
  // even well past its 0.05 s.
  EXPECT_EQ(g_log.size(), 1u);
}

Task<int> Later(float s, int v) {
  co_await Delay{s};
  co_return v;
}

// Writes through `out` after each wait, so the vector must live until the task has finished.
Task<> Chain(std::vector<std::string>* out) {
  int a = co_await Later(0.1f, 1);
  out->push_back("a=" + std::to_string(a) + "@" + std::to_string(Engine::Current().time().frameCount));
  int b = co_await Later(0.0f, 2);
  out->push_back("b=" + std::to_string(b) + "@" + std::to_string(Engine::Current().time().frameCount));
}

TEST(Tasks, ChainedDelaysRunOnTheWallClockInOrder) {
  Engine e;
  std::vector<std::string> out;
  Task<> t = Chain(&out);
  EXPECT_FALSE(t.done());
  e.time().timeScale = 0.0f;  // wall-clock delays ignore the time scale
  for (int i = 0; i < 6; ++i) e.Tick(0.02f);
  // Five frames of 0.02 s reach the 0.1 s delay. The zero delay that follows still costs one
  // frame, hence 6.
  EXPECT_EQ(out, (std::vector<std::string>{"a=1@5", "b=2@6"}));
  EXPECT_TRUE(t.done());
}

// A held wall clock stands still while frames run, on the simulated clock and on a supplied one alike, and goes
// on from where it stood: a delay begun before the hold ends as long after it as it would have without one.
TEST(Tasks, AHeldWallClockKeepsDelaysWaiting) {
  for (bool supplied : {false, true}) {
    SCOPED_TRACE(supplied ? "supplied clock" : "simulated clock");
    Engine e;
    double real = 1000;  // a supplied clock reads absolute seconds
    if (supplied) e.SetWallClock([&real] { return real; });
    auto frame = [&] {
      // Both clocks advance by the same amount: the supplied one through `real`, the simulated one
      // through the tick length.
      real += 0.02;
      e.Tick(0.02f);
    };
    frame();
    // Later checks are relative to this reading, so they hold whatever value the clock starts
    // from.
    const double start = e.time().wallTime;
    std::vector<std::string> out;
    Task<> t = Chain(&out);
    for (int i = 0; i < 2; ++i) frame();
    e.HoldWallClock(true);
    // With a supplied clock `real` moves on by a whole second here, and none of it may count
    // towards the delay.
    for (int i = 0; i < 50; ++i) frame();
    EXPECT_TRUE(out.empty()) << "a second of held frames";
    EXPECT_NEAR(e.time().wallTime, start + 0.04, 1e-9);
    e.HoldWallClock(false);
    // 0.04 s before the hold and 0.04 s after make 0.08 s, still short of 0.1 s. The next two
    // frames finish the first delay and then the zero one.
    for (int i = 0; i < 2; ++i) frame();
    EXPECT_TRUE(out.empty());
    for (int i = 0; i < 2; ++i) frame();
    EXPECT_EQ(out.size(), 2u) << "0.1 s of unheld frames after the delay began";
    EXPECT_TRUE(t.done());
  }
}

TEST(Tasks, FireAndForgetFramesFreeThemselvesAndShutdownFreesWaiters) {
  std::size_t before = PendingTaskCount();
  {
    Engine e;
    std::vector<std::string> out;
    (void)Chain(&out);            // dropped at once, finishes later
    (void)Later(100.0f, 3);       // never finishes before the engine goes
    EXPECT_EQ(PendingTaskCount(), before + 3);  // Chain, its inner Later, and the long one
    e.RunFor(0.5);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(PendingTaskCount(), before + 1);
  }
  // Compared with 0 and not with `before`, so a task left waiting by an earlier test in the same
  // process would fail here as well.
  EXPECT_EQ(PendingTaskCount(), 0u);
}

// Has no wait inside, so its result is ready when the call returns, without any tick.
Task<int> Immediate() { co_return 5; }

TEST(Tasks, TaskThatNeverWaitsIsDoneAtOnce) {
  Engine e;
  Task<int> t = Immediate();
  EXPECT_TRUE(t.done());
  EXPECT_EQ(t.result(), 5);
}

TEST(MainThreadQueue, WorkPostedFromAnotherThreadRunsAtTheNextFrame) {
  Engine e;
  int ran = 0;
  std::thread worker([&] { e.mainThread().Post([&] { ++ran; }); });
  // Joining first makes sure the post has happened and that `ran` is read without a race; it is
  // still 0 because posting only queues the work.
  worker.join();
  EXPECT_EQ(ran, 0);
  e.Tick(0.02f);
  EXPECT_EQ(ran, 1);
  e.Tick(0.02f);
  // Work is removed once it has run, so a second frame does not repeat it.
  EXPECT_EQ(ran, 1);
}

// An owner that goes takes its work with it: what it posted and has not run is dropped, also later in the drain
// that makes it go; the others' work runs, in order.
TEST(MainThreadQueue, AnOwnerThatGoesTakesItsWorkWithIt) {
  MainThreadQueue queue;
  // Owners are told apart by address, so the equal values do not matter.
  const int owner = 0, other = 0;
  std::string ran;
  queue.Post(&other, [&] { ran += "a"; });
  queue.Post(&owner, [&] { ran += "X"; });
  queue.Forget(&owner);
  queue.Post([&] { ran += "b"; });
  queue.Drain();
  EXPECT_EQ(ran, "ab");

  ran.clear();
  queue.Post(&other, [&] {
    ran += "c";
    // Runs in the middle of the drain, while the owner's work is still queued behind it; that work
    // must be skipped and "d" still reached.
    queue.Forget(&owner);
  });
  queue.Post(&owner, [&] { ran += "Y"; });
  queue.Post(&other, [&] { ran += "d"; });
  queue.Drain();
  EXPECT_EQ(ran, "cd");
  EXPECT_TRUE(queue.Empty());
}

}  // namespace
}  // namespace gd
