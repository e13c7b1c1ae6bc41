/*
 * Plays sequences of tweens, intervals and callbacks on a stepped clock and checks the written
 * values, the callback order and what is still active. Tweens are created by the manager and
 * handed to a sequence, which from then on drives them, so they stop counting as active on their
 * own. Most tests step by 0.125 s, which binary floating point holds exactly, so frame times add
 * up without drift and end values can be compared for equality. The last test drives a
 * TweenManager directly and counts heap allocations.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/tween/TweenManager.h"

namespace gd {
namespace {

// Linear 0 -> 1 over `duration`, written to `out`.
Tween Ramp(Engine& e, float& out, float duration = 1) {
  // The setter keeps a reference to `out`, so the variable must outlive every write of the tween.
  // Linear easing makes the value equal the elapsed share of the duration, which the expected
  // numbers rely on.
  return e.tweens().FromTo([&out](float v) { out = v; }, 0, 1, duration).SetEase(Ease::Linear);
}

TEST(Sequence, AppendInsertAndJoinPlaceTweensOnTheTimeline) {
  Engine e;
  // Starting at -1 tells a tween that has not written yet from one that has written its start
  // value 0.
  float a = -1, b = -1, c = -1, d = -1;
  int completes = 0;
  Sequence s = e.tweens().NewSequence();
  s.Append(Ramp(e, a))                                  // 0 .. 1
      .Append(Ramp(e, b))                               // 1 .. 2
      .Join(Ramp(e, c, 0.5f))                           // 1 .. 1.5, beside b
      .Insert(0.5f, Ramp(e, d, 0.25f).SetDelay(0.25f))  // 0.75 .. 1
      .OnComplete([&] { ++completes; });
  // The length is the latest end on the timeline, here b's at 2, and not the sum of the parts.
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
  EXPECT_EQ(e.tweens().ActiveCount(), 1u) << "the sequence owns its tweens";

  e.RunFor(0.5, 0.125f);
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_EQ(b, -1.0f) << "not started yet";
  EXPECT_EQ(d, -1.0f) << "still inside its delay";
  e.RunFor(0.375, 0.125f);
  // At 0.875 s, d is 0.125 s past its delayed start at 0.75, half of its 0.25 s.
  EXPECT_FLOAT_EQ(d, 0.5f);
  e.RunFor(0.375, 0.125f);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(d, 1.0f);
  // At 1.25 s, b and c are both 0.25 s in, which is a quarter of b but half of the shorter c.
  EXPECT_FLOAT_EQ(b, 0.25f);
  EXPECT_FLOAT_EQ(c, 0.5f);
  e.RunFor(0.75, 0.125f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(e.tweens().ActiveCount(), 0u);
}

// A callback fires in the first frame that reaches its time and logs that frame's time: the one at
// 0 logs 0.125, and the one inserted at 0.3 logs 0.375. Those due in the same frame run in
// timeline order, with the sequence's own completion last.
TEST(Sequence, CallbacksFireOnceAtTheirTime) {
  Engine e;
  std::vector<std::string> log;
  auto at = [&](const char* name) {
    return [&log, &e, name] { log.push_back(name + std::string("@") + std::to_string(e.time().time)); };
  };
  float a = 0;
  e.tweens()
      .NewSequence()
      .AppendCallback(at("start"))
      .Append(Ramp(e, a, 0.5f).OnComplete(at("ramp done")))
      .AppendInterval(0.25f)
      .AppendCallback(at("after interval"))
      .InsertCallback(0.3f, at("inserted"))
      .OnComplete(at("complete"));
  e.RunFor(2.0, 0.125f);
  EXPECT_EQ(log, (std::vector<std::string>{"start@0.125000", "inserted@0.375000", "ramp done@0.500000",
                                           "after interval@0.750000", "complete@0.750000"}));
}

TEST(Sequence, OneTweenAfterAnotherOnTheSameValue) {
  // The second reads its start when it begins, and the first no longer writes once done.
  Engine e;
  float x = 0;
  auto get = [&] { return x; };
  auto set = [&](float v) { x = v; };
  e.tweens()
      .NewSequence()
      .Append(e.tweens().To(get, set, 1, 0.5f).SetEase(Ease::Linear))
      .Append(e.tweens().To(get, set, 3, 0.5f).SetEase(Ease::Linear));
  e.RunFor(0.75, 0.125f);
  // The second tween runs from 1 to 3 and is halfway, giving 2. Had it read its start when it was
  // created, it would run from 0 and give 1.5.
  EXPECT_FLOAT_EQ(x, 2.0f);
  e.RunFor(0.25, 0.125f);
  EXPECT_EQ(x, 3.0f);
}

// One pass lasts 1 s with the mark at 0.5. At 1.25 s, a is halfway through its second run, b is
// back at 0, and the mark of the second pass is still ahead.
TEST(Sequence, RestartLoopsRewindAndRunCallbacksEachPass) {
  Engine e;
  float a = 0, b = 0;
  int marks = 0, completes = 0;
  Sequence s = e.tweens()
                   .NewSequence()
                   .Append(Ramp(e, a, 0.5f))
                   .AppendCallback([&] { ++marks; })
                   .Append(Ramp(e, b, 0.5f))
                   .SetLoops(3)
                   .OnComplete([&] { ++completes; });
  e.RunFor(1.25, 0.125f);  // a quarter into the second pass
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_EQ(b, 0.0f) << "rewound at the start of the pass";
  EXPECT_EQ(marks, 1);
  EXPECT_EQ(s.CompletedLoops(), 1);
  e.RunFor(2.0, 0.125f);
  EXPECT_EQ(marks, 3);
  // Three passes give three marks but one completion, since OnComplete belongs to the whole run
  // and not to a pass.
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 1.0f);
}

// Odd passes run forwards and even ones backwards, so at 1.25 s the timeline stands at 2 - 1.25 =
// 0.75, halfway through b.
TEST(Sequence, EndlessYoyoPlaysTheTimelineBackwards) {
  Engine e;
  float a = 0, b = 0;
  Sequence s = e.tweens().NewSequence().Append(Ramp(e, a, 0.5f)).Append(Ramp(e, b, 0.5f)).SetLoops(-1, LoopType::Yoyo);
  e.RunFor(1.25, 0.125f);  // back pass, timeline at 0.75
  EXPECT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(b, 0.5f);
  e.RunFor(0.5, 0.125f);  // timeline at 0.25
  EXPECT_EQ(b, 0.0f);
  EXPECT_FLOAT_EQ(a, 0.5f);
  e.RunFor(0.25, 0.125f);
  EXPECT_EQ(a, 0.0f) << "exactly the start at the end of a back pass";
  // Total time is now 42.25 s. After 42 whole passes the sequence is going forwards again at 0.25,
  // so a is at 0.5.
  e.RunFor(40.25, 0.125f);
  EXPECT_TRUE(s.IsActive());
  EXPECT_FLOAT_EQ(a, 0.5f);
}

TEST(Sequence, KillAndCompleteReachTheNestedTweens) {
  Engine e;
  float a = 0, b = 0;
  std::vector<std::string> log;
  Tween ta = Ramp(e, a).OnComplete([&] { log.push_back("a"); });
  Tween tb = Ramp(e, b).OnComplete([&] { log.push_back("b"); });
  Sequence s = e.tweens().NewSequence().Append(ta).Append(tb).AppendCallback([&] { log.push_back("cb"); });
  s.OnComplete([&] { log.push_back("seq"); });
  e.Tick(0.25f);
  // Completing with true jumps to the end and still runs what was skipped in timeline order: a, b,
  // the callback, then the sequence's own.
  s.Complete(true);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "cb", "seq"}));
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(tb.IsActive());

  log.clear();
  a = b = 0;
  Tween tc = Ramp(e, a);
  Sequence quiet = e.tweens().NewSequence().Append(tc).AppendCallback([&] { log.push_back("cb"); });
  // With false the values still reach their ends, even before the first tick, but no callback
  // runs.
  quiet.Complete(false);
  EXPECT_EQ(a, 1.0f);
  EXPECT_TRUE(log.empty());

  Tween td = Ramp(e, a);
  Sequence killed = e.tweens().NewSequence().Append(td);
  e.Tick(0.25f);
  killed.Kill();
  EXPECT_FALSE(td.IsActive());
  e.Tick(0.25f);
  // Killing leaves the value where the last frame put it, neither finished nor rewound.
  EXPECT_FLOAT_EQ(a, 0.25f);
  EXPECT_EQ(e.tweens().ActiveCount(), 0u);
}

// The target is set on the nested tween and not on the sequence, so killing by target reaches
// inside: a stops at 0.25 while b goes on to 0.5 and the sequence stays active.
TEST(Sequence, KillAllOfATargetStopsOnlyThatNestedTween) {
  Engine e;
  int target = 0;
  float a = 0, b = 0;
  Sequence s = e.tweens().NewSequence().Join(Ramp(e, a).SetTarget(&target)).Join(Ramp(e, b));
  e.Tick(0.25f);
  EXPECT_TRUE(e.tweens().IsTweening(&target));
  e.tweens().KillAll(&target);
  EXPECT_FALSE(e.tweens().IsTweening(&target));
  e.Tick(0.25f);
  EXPECT_FLOAT_EQ(a, 0.25f);
  EXPECT_FLOAT_EQ(b, 0.5f);
  EXPECT_TRUE(s.IsActive());
}

TEST(Sequence, NestedSequencesPlayInsideTheirParent) {
  Engine e;
  float a = 0, b = 0;
  Sequence inner = e.tweens().NewSequence().Append(Ramp(e, a, 0.5f)).Append(Ramp(e, b, 0.5f));
  Sequence outer = e.tweens().NewSequence().AppendInterval(0.5f).Append(inner);
  // The inner sequence counts with its full length: 0.5 of interval plus 1. At 1.25 s it has
  // therefore played 0.75 s, which puts b halfway.
  EXPECT_FLOAT_EQ(outer.Duration(), 1.5f);
  e.RunFor(1.25, 0.125f);
  EXPECT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(b, 0.5f);
  e.RunFor(0.25, 0.125f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_FALSE(inner.IsActive());
  EXPECT_FALSE(outer.IsActive());
}

// The interval after each nested sequence makes the two loop types differ. At 1.25 s the
// restarting parent is at 0.25, inside its ramp, while the yoyo parent is at 0.75, still in the
// interval, so b stays at 1 until the timeline comes back below 0.5.
TEST(Sequence, LoopingParentsReplayAndReverseNestedSequences) {
  Engine e;
  float a = 0, b = 0;
  Sequence inner = e.tweens().NewSequence().Append(Ramp(e, a, 0.5f));
  e.tweens().NewSequence().Append(inner).AppendInterval(0.5f).SetLoops(2);
  Sequence innerBack = e.tweens().NewSequence().Append(Ramp(e, b, 0.5f));
  e.tweens().NewSequence().Append(innerBack).AppendInterval(0.5f).SetLoops(2, LoopType::Yoyo);
  e.RunFor(1.25, 0.125f);  // both parents a quarter into their second pass
  EXPECT_FLOAT_EQ(a, 0.5f) << "the nested sequence plays again";
  EXPECT_EQ(b, 1.0f);
  e.RunFor(0.5, 0.125f);
  EXPECT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(b, 0.5f) << "the nested sequence plays backwards";
  e.RunFor(0.25, 0.125f);
  EXPECT_EQ(b, 0.0f);
  EXPECT_EQ(e.tweens().ActiveCount(), 0u);
}

TEST(Sequence, CallbackAtTheEndFiresEveryPassWhenAFrameCrossesTheLoop) {
  Engine e;
  float a = 0;
  int ends = 0;
  e.tweens().NewSequence().Append(Ramp(e, a, 0.3f)).AppendCallback([&] { ++ends; }).SetLoops(-1);
  e.RunFor(3.125, 0.125f);  // 0.3 s passes end between frames
  // 3.125 / 0.3 is a little over 10 passes. This needs the time left over at each loop to carry
  // into the next pass; if it were dropped, each pass would take three frames, 0.375 s, and only 8
  // would end.
  EXPECT_EQ(ends, 10);
}

TEST(Sequence, MisuseIsReportedAndChangesNothing) {
  Engine e;
  float a = 0, b = 0;
  // The log is shared, so it is emptied first; otherwise an older message could satisfy the checks
  // below.
  Log::Clear();
  Sequence s = e.tweens().NewSequence().Append(Ramp(e, a));
  // The first tick starts the sequence, and from then on its timeline is closed to additions.
  e.Tick(0.25f);
  Tween late = Ramp(e, b);
  s.Append(late);
  EXPECT_TRUE(Log::Contains("Sequence::Append: the sequence is already playing"));
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
  e.Tick(0.25f);
  EXPECT_FLOAT_EQ(b, 0.25f) << "the refused tween runs on its own";

  Sequence other = e.tweens().NewSequence();
  other.Append(late);
  EXPECT_TRUE(Log::Contains("Sequence::Append: the tween is already playing or inside a sequence"));
  other.Append(other);
  EXPECT_TRUE(Log::Contains("a sequence cannot contain itself"));
  Log::Clear();
  other.Append(Ramp(e, b).SetLoops(-1));
  EXPECT_TRUE(Log::Contains("endless loops inside a sequence play once"));
  // An endless tween has no length to place on a timeline, so one pass of 1 s is counted. The
  // total also shows that the two refused appends added nothing.
  EXPECT_FLOAT_EQ(other.Duration(), 1.0f);
}

// A body made before the count, so that what is counted is the manager's own room.
class Steps final : public TweenBody {
 public:
  explicit Steps(int& applied) : _applied(applied) {}
  void Apply(float, float) override { ++_applied; }

 private:
  int& _applied;
};

// The busiest moment the manager has room for, met on slots that never held a sequence and killed by target
// halfway, takes nothing from the heap; so does a sequence longer than its list's room, the second time.
TEST(Sequence, TheMostSequencesAtOnceTakeNothingFromTheHeapTheFirstTime) {
  // Without working counters the difference below would be zero whatever the manager did.
  ASSERT_TRUE(memory::Counting());
  TweenManager tweens;
  int applied = 0, ends = 0;
  // Each sequence takes a slot of the tween pool itself, hence the - 1. With rooms of 64 and 8,
  // for example, it would be 7 tweens each, and 8 * (1 + 7) fills all 64.
  constexpr std::size_t kPerSequence = TweenManager::kTweenRoom / TweenManager::kSequenceRoom - 1;
  std::vector<std::unique_ptr<TweenBody>> bodies;
  for (std::size_t i = 0; i < TweenManager::kSequenceRoom * kPerSequence; ++i)
    bodies.push_back(std::make_unique<Steps>(applied));
  // Only the two addresses matter; sequences take them in turn, so killing one target ends every
  // second sequence.
  const int targets[2] = {};
  const std::uint64_t before = memory::AllocationCount();
  for (std::size_t k = 0; k < TweenManager::kSequenceRoom; ++k) {
    // The callback goes in first, at time 0, so it fires in the first update, before the kill.
    // That is why `ends` equals the full number of sequences although half are killed.
    Sequence s = tweens.NewSequence().SetTarget(&targets[k % 2]).AppendCallback([&ends] { ++ends; });
    for (std::size_t t = 0; t < kPerSequence; ++t) s.Append(tweens.Custom(std::move(bodies[k * kPerSequence + t]), 0.1f));
  }
  tweens.Update(0.05f, 0.05f);
  tweens.KillAll(&targets[1]);
  // These updates cover one more second, which must be enough for kPerSequence tweens of 0.1 s
  // played one after another.
  for (int frame = 0; frame < 20; ++frame) tweens.Update(0.05f, 0.05f);
  EXPECT_EQ(memory::AllocationCount() - before, 0u);
  EXPECT_EQ(tweens.PoolSize(), TweenManager::kTweenRoom);
  EXPECT_EQ(ends, static_cast<int>(TweenManager::kSequenceRoom));
  EXPECT_GT(applied, 0);
  EXPECT_EQ(tweens.ActiveCount(), 0u);

  auto longSequence = [&tweens, &ends] {
    Sequence s = tweens.NewSequence();
    // The <= adds one item more than the list has room for, which forces it to grow. With
    // callbacks alone the sequence has no length, so two updates are enough to finish it.
    for (std::size_t i = 0; i <= TweenManager::kSequenceItems; ++i) s.AppendCallback([&ends] { ++ends; });
    for (int frame = 0; frame < 2; ++frame) tweens.Update(0.05f, 0.05f);
  };
  // The first run pays for the growth; counting starts after it, so the second must find the
  // larger list again.
  longSequence();
  const std::uint64_t again = memory::AllocationCount();
  longSequence();
  EXPECT_EQ(memory::AllocationCount() - again, 0u) << "the grown list kept its room";
}

}  // namespace
}  // namespace gd
