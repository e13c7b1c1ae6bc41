/*
 * Exercises the tween core: values read and written through getters and setters, with easing,
 * delays, loops, time scaling, callbacks and the handles that control a tween. Each test owns an
 * Engine, creates tweens through its TweenManager and advances them with Tick or RunFor. A tick
 * moves the running tweens in creation order; each writes its value, then runs its update
 * callback, and one that ends runs complete and then kill. Durations are mostly built from quarter
 * seconds, which floats hold exactly, so an end falls on a chosen tick.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/tween/TweenManager.h"

namespace gd {
namespace {

// A float that tweens read and write, counting the writes.
struct Value {
  float v = 0;
  int writes = 0;
  // The lambdas capture this, so a Value must stay where it is for as long as a tween may still
  // call them.
  Getter<float> get() {
    return [this] { return v; };
  }
  Setter<float> set() {
    return [this](float x) {
      v = x;
      ++writes;
    };
  }
};

TEST(Tween, SetterGetsExactlyTheEndValueOfEveryType) {
  Engine e;
  TweenManager& tw = e.tweens();
  float f = 0;
  Vector2 v2;
  Vector3 v3;
  Color c = Color::Black();
  Quaternion q;
  const float fEnd = 0.7f;
  const Vector2 v2End{0.3f, -1.1f};
  const Vector3 v3End{1.1f, 2.3f, -0.7f};
  const Color cEnd{0.1f, 0.9f, 0.33f, 0.5f};
  const Quaternion qEnd = Quaternion::Euler(10, 77, 3);
  // Out-back overshoots, and 0.37 s is not a whole number of 1/60 s frames: the last write must still be exact.
  tw.To([&] { return f; }, [&](float x) { f = x; }, fEnd, 0.37f).SetEase(Ease::OutBack);
  tw.To([&] { return v2; }, [&](Vector2 x) { v2 = x; }, v2End, 0.37f).SetEase(Ease::OutBack);
  tw.To([&] { return v3; }, [&](Vector3 x) { v3 = x; }, v3End, 0.37f).SetEase(Ease::OutBack);
  tw.To([&] { return c; }, [&](Color x) { c = x; }, cEnd, 0.37f).SetEase(Ease::InBounce);
  tw.To([&] { return q; }, [&](Quaternion x) { q = x; }, qEnd, 0.37f).SetEase(Ease::OutBack);
  e.RunFor(0.2);
  // 0.2 s is inside the 0.37 s duration, so all five are still running; the next 0.3 s takes them
  // past the end.
  EXPECT_NE(f, fEnd);
  EXPECT_EQ(tw.ActiveCount(), 5u);
  e.RunFor(0.3);
  EXPECT_EQ(f, fEnd);
  EXPECT_EQ(v2, v2End);
  EXPECT_EQ(v3, v3End);
  EXPECT_EQ(c, cEnd);
  EXPECT_EQ(q, qEnd);
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST(Tween, DefaultEaseIsOutQuadAndFromToIgnoresTheCurrentValue) {
  Engine e;
  Value a, b;
  b.v = 100;
  e.tweens().To(a.get(), a.set(), 8, 1);
  e.tweens().FromTo(b.set(), 2, 4, 1);
  e.Tick(0.25f);
  e.Tick(0.25f);
  EXPECT_FLOAT_EQ(a.v, 6.0f);  // out-quad at 0.5 is 0.75
  // 2 + (4 - 2) * 0.75 = 3.5; a start from the stored 100 would give 28.
  EXPECT_FLOAT_EQ(b.v, 3.5f);
}

TEST(Tween, CallbacksRunInOrderAndOnce) {
  Engine e;
  Value a;
  std::vector<std::string> log;
  Tween t = e.tweens()
                .To(a.get(), a.set(), 1, 0.5f)
                .OnUpdate([&] { log.push_back("update " + std::to_string(a.v)); })
                .OnComplete([&] { log.push_back("complete"); })
                .OnKill([&] { log.push_back("kill"); });
  e.Tick(0.25f);
  e.Tick(0.25f);
  e.Tick(0.25f);
  // Two updates, one complete and one kill: the end is reached on the second tick, and the third
  // adds nothing.
  ASSERT_EQ(log.size(), 4u);
  // The last update already sees the end value, since the setter runs before OnUpdate.
  EXPECT_EQ(log[1], "update 1.000000");
  EXPECT_EQ(log[2], "complete");
  EXPECT_EQ(log[3], "kill");
  EXPECT_FALSE(t.IsActive());
}

TEST(Tween, DelayWaitsThenReadsTheStartValue) {
  Engine e;
  Value a;
  Tween t = e.tweens().To(a.get(), a.set(), 10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
  e.Tick(0.25f);
  EXPECT_TRUE(t.IsActive());
  // A waiting tween counts as active but not as playing, and it leaves the value alone.
  EXPECT_FALSE(t.IsPlaying());
  EXPECT_EQ(a.writes, 0);
  a.v = 6;  // changed while the tween waits: the tween starts from here
  e.Tick(0.25f);
  // The second tick used up the 0.5 s delay, so this one is the first 0.25 s of motion: 6 + (10 -
  // 6) * 0.25 = 7.
  e.Tick(0.25f);
  EXPECT_TRUE(t.IsPlaying());
  EXPECT_FLOAT_EQ(a.v, 7.0f);
  e.RunFor(0.75, 0.25f);
  EXPECT_EQ(a.v, 10.0f);
  EXPECT_FALSE(t.IsActive());
}

TEST(Tween, RelativeEndIsAnOffsetFromTheStart) {
  Engine e;
  Value a;
  a.v = 3;
  Quaternion q = Quaternion::Euler(0, 30, 0);
  e.tweens().To(a.get(), a.set(), 2, 0.5f).SetRelative();
  e.tweens().To([&] { return q; }, [&](Quaternion x) { q = x; }, Quaternion::Euler(0, 45, 0), 0.5f).SetRelative();
  e.RunFor(1.0, 0.25f);
  // The offset is added once to the value found at the start, 3 + 2 = 5, and rotations add up
  // likewise: 30 + 45 = 75 degrees about y.
  EXPECT_EQ(a.v, 5.0f);
  EXPECT_NEAR(q.EulerAngles().y, 75.0f, 1e-3f);
}

TEST(Tween, RestartLoopsPlayEachPassFromTheStart) {
  Engine e;
  Value a;
  int completes = 0;
  Tween t = e.tweens().To(a.get(), a.set(), 4, 1).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++completes; });
  e.RunFor(1.25, 0.25f);
  // A quarter into the second pass: 4 * 0.25 = 1. The pass starts from the original 0, not from
  // the 4 that the first pass left in a.
  EXPECT_FLOAT_EQ(a.v, 1.0f);
  EXPECT_EQ(t.CompletedLoops(), 1);
  e.RunFor(1.5, 0.25f);
  EXPECT_FLOAT_EQ(a.v, 3.0f);  // 2.75 s: three quarters into the third pass
  EXPECT_EQ(completes, 0);
  e.RunFor(0.25, 0.25f);
  EXPECT_EQ(a.v, 4.0f);
  // OnComplete belongs to the whole run, so it waits for the third pass instead of running after
  // each one.
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());
}

TEST(Tween, YoyoLoopsGoThereAndBack) {
  Engine e;
  Value endless, twice;
  endless.v = twice.v = 1;
  Tween t = e.tweens().To(endless.get(), endless.set(), 3, 1).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  e.tweens().To(twice.get(), twice.set(), 3, 1).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
  e.RunFor(1.25, 0.25f);
  // A quarter of the way back from 3 to 1 is 3 - 2 * 0.25 = 2.5.
  EXPECT_FLOAT_EQ(endless.v, 2.5f);  // on the way back
  e.RunFor(0.75, 0.25f);
  EXPECT_EQ(twice.v, 1.0f) << "a finished yoyo ends exactly at its start";
  EXPECT_FLOAT_EQ(endless.v, 1.0f);
  e.RunFor(100.5, 0.25f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(e.tweens().ActiveCount(), 1u);
  EXPECT_FLOAT_EQ(endless.v, 2.0f);  // 102.5 s: halfway into a forward pass
  // Completing an endless yoyo stops it on the end of the forward pass.
  e.RunFor(0.75, 0.25f);
  // At 103.25 s the tween is a quarter into a backward pass, at 2.5, so the jump to 3 comes from
  // Complete.
  t.Complete();
  EXPECT_EQ(endless.v, 3.0f);
  EXPECT_FALSE(t.IsActive());
}

TEST(Tween, TimeScaleZeroFreezesGameTimeButNotUnscaledTweens) {
  Engine e;
  Value game, unscaled;
  e.tweens().To(game.get(), game.set(), 1, 1).SetEase(Ease::Linear);
  // SetUpdate(true) makes this tween follow unscaled time, so the timeScale changes below pass it
  // by.
  e.tweens().To(unscaled.get(), unscaled.set(), 1, 1).SetEase(Ease::Linear).SetUpdate(true);
  e.Tick(0.25f);
  e.time().timeScale = 0;
  int writes = game.writes;
  e.RunFor(0.5, 0.25f);
  EXPECT_FLOAT_EQ(game.v, 0.25f);
  EXPECT_EQ(game.writes, writes) << "a frozen tween does not write or call back";
  EXPECT_FLOAT_EQ(unscaled.v, 0.75f);
  e.time().timeScale = 2;
  // At scale 2 this 0.25 s tick counts as 0.5 s of game time: 0.25 + 0.5 = 0.75.
  e.Tick(0.25f);
  EXPECT_FLOAT_EQ(game.v, 0.75f);
}

TEST(Tween, UpdatesInCreationOrderAndNewTweensWaitForTheNextFrame) {
  Engine e;
  float x = 0;
  std::vector<int> order;
  Tween late;
  e.tweens().FromTo([&](float v) { x = v, order.push_back(1); }, 0, 1, 1);
  // This tween ends on the first tick, so its OnComplete creates late while the manager is in the
  // middle of an update.
  e.tweens().FromTo([&](float v) { x = v * 10, order.push_back(2); }, 0, 1, 0.25f).OnComplete([&] {
    late = e.tweens().FromTo([&](float v) { x = -v; }, 5, 6, 1);
  });
  e.Tick(0.25f);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(x, 10.0f) << "the later tween writes last";
  EXPECT_TRUE(late.IsActive());
  EXPECT_FALSE(late.IsPlaying()) << "created in a callback: not advanced in the same frame";
  e.Tick(0.25f);
  EXPECT_TRUE(late.IsPlaying());
  // Default out-quad at 0.25 is 0.4375, so late writes -5.4375, after the first tween has written
  // its own value.
  EXPECT_LT(x, -5.0f);
}

TEST(Tween, KillingInsideCallbacksIsSafe) {
  Engine e;
  Value a, b, c;
  // Declared ahead of the callbacks that capture them by reference: tb is assigned after ta's
  // callback is set, but is read only when that callback runs.
  Tween tb, tc;
  Tween ta = e.tweens().To(a.get(), a.set(), 1, 1);
  ta.OnUpdate([&] {
    ta.Kill();  // itself
    tb.Kill();  // one that has not run this frame yet
  });
  tb = e.tweens().To(b.get(), b.set(), 1, 1);
  // Completing itself from its own update, then killing again, is harmless.
  tc = e.tweens().To(c.get(), c.set(), 1, 1).OnUpdate([&] {
    tc.Complete();
    tc.Kill();
  });
  e.Tick(0.25f);
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(tb.IsActive());
  // tb comes after ta in the update order, so the kill reaches it before its first write.
  EXPECT_EQ(b.writes, 0);
  EXPECT_EQ(c.v, 1.0f);
  EXPECT_EQ(e.tweens().ActiveCount(), 0u);
  e.Tick(0.25f);
  // The one write came just before the OnUpdate that killed the tween; the second tick adds none.
  EXPECT_EQ(a.writes, 1);
}

TEST(Tween, KillAllAndCompleteAllOfATarget) {
  Engine e;
  // Only the addresses matter: a target is a key for finding tweens, and these ints are never
  // read.
  int target = 0, other = 0;
  Value a, b, c;
  std::vector<std::string> log;
  auto make = [&](Value& v, const void* who, const char* name) {
    return e.tweens()
        .To(v.get(), v.set(), 5, 1)
        .SetTarget(who)
        .OnComplete([&log, name] { log.push_back(std::string(name) + " complete"); })
        .OnKill([&log, name] { log.push_back(std::string(name) + " kill"); });
  };
  make(a, &target, "a");
  make(b, &target, "b");
  Tween tc = make(c, &other, "c");
  e.Tick(0.25f);
  EXPECT_TRUE(e.tweens().IsTweening(&target));

  // With false the end values are written and OnKill runs, but OnComplete is held back.
  e.tweens().CompleteAll(&target, false);
  EXPECT_EQ(a.v, 5.0f);
  EXPECT_EQ(b.v, 5.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"a kill", "b kill"}));
  EXPECT_FALSE(e.tweens().IsTweening(&target));
  EXPECT_TRUE(tc.IsActive());

  log.clear();
  make(a, &target, "a");
  // No tick has passed since the tween was made, so completing also has to work before a first
  // update.
  e.tweens().CompleteAll(&target, true);
  EXPECT_EQ(log, (std::vector<std::string>{"a complete", "a kill"}));

  log.clear();
  // Back to 0 so that the kill lands partway: the default ease gives 5 * 0.4375, about 2.19, after
  // 0.25 s.
  a.v = 0;
  make(a, &target, "a");
  e.Tick(0.25f);
  float mid = a.v;
  e.tweens().KillAll(&target);
  EXPECT_EQ(a.v, mid) << "a plain kill leaves the value where it is";
  EXPECT_EQ(log, (std::vector<std::string>{"a kill"}));

  log.clear();
  make(a, &target, "a");
  // With true the kill completes the tween first, so the end value is written and both callbacks
  // run.
  e.tweens().KillAll(&target, true);
  EXPECT_EQ(a.v, 5.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"a complete", "a kill"}));

  e.tweens().KillAll(nullptr);  // matches nothing
  EXPECT_TRUE(tc.IsActive());
  EXPECT_EQ(e.tweens().ActiveCount(), 1u);
}

TEST(Tween, HandlesOutliveTheirTweensAndSlotsAreRecycled) {
  // Declared outside the block so that it outlives the engine as well as its tween.
  Tween stale;
  {
    Engine e;
    Value a, b;
    stale = e.tweens().To(a.get(), a.set(), 1, 0.25f);
    e.Tick(0.25f);
    e.Tick(0.25f);  // the slot is freed at the end of this update
    EXPECT_FALSE(stale.IsActive());
    std::size_t pool = e.tweens().PoolSize();
    Tween fresh = e.tweens().To(b.get(), b.set(), 1, 1).SetEase(Ease::Linear);
    EXPECT_EQ(e.tweens().PoolSize(), pool) << "the ended tween's slot is reused";
    // The old handle must not reach the tween that took its slot.
    stale.SetLoops(-1).SetDelay(5).OnComplete([] { FAIL(); });
    stale.Kill();
    stale.Complete();
    // An ended handle answers with neutral values, not with the 1 s duration of the tween now in
    // its slot.
    EXPECT_EQ(stale.Duration(), 0.0f);
    EXPECT_EQ(stale.target(), nullptr);
    EXPECT_TRUE(fresh.IsActive());
    e.Tick(0.25f);
    EXPECT_FLOAT_EQ(b.v, 0.25f);
  }
  // The engine is gone: still a safe no-op.
  EXPECT_FALSE(stale.IsActive());
  stale.Kill();
  Tween none;
  none.Complete();
  EXPECT_FALSE(none);
}

TEST(Tween, EmptySetterIsReportedAndYieldsAnEndedHandle) {
  Engine e;
  // Emptied first so that the messages looked for below come from this test.
  Log::Clear();
  Tween t = e.tweens().FromTo(Setter<float>{}, 0, 1, 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(Log::Contains("TweenManager::FromTo: the setter is empty"));
  Tween u = e.tweens().To(
      Getter<Vector3>{}, [](Vector3) {}, Vector3{}, 1);
  EXPECT_FALSE(u.IsActive());
  EXPECT_TRUE(Log::Contains("TweenManager::To: the getter is empty"));
  EXPECT_EQ(e.tweens().ActiveCount(), 0u);
}

TEST(Tween, ZeroDurationCompletesOnItsFirstUpdate) {
  Engine e;
  Value a;
  int completes = 0;
  // Endless loops of zero length could never use up any time; the tween instead ends after a
  // single pass, with one OnComplete.
  e.tweens().To(a.get(), a.set(), 3, 0).SetLoops(-1).OnComplete([&] { ++completes; });
  e.Tick(0.016f);
  EXPECT_EQ(a.v, 3.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(e.tweens().ActiveCount(), 0u);
}

}  // namespace
}  // namespace gd
