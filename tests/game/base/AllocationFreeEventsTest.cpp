// What the run and the race do on an event (a pick-up, a tap, a shift) must not reach the heap once the game has
// done it before: a frame that allocates is a frame whose time depends on the allocator. Each case does its event
// and plays the frames it takes, three times over; the third time is counted by the program's allocation counter.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/base/GameCoreFixture.h"
#include "game/base/Hook.h"
#include "game/base/QuillExtensionMethods.h"
#include "game/base/Timer.h"
#include "game/racing/RaceRecord.h"
#include "game/services/AnalyticsEnvelope.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Memory.h"
#include "platform/engine/Current.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Task.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace game {
namespace {

// Keeps the last line in a kept text, as a sink that allocates nothing per line would.
struct LastLine : gd::AnalyticsLineSink {
  std::string text;
  // The view may point into the caller's buffer, so the text is copied. assign writes over what is
  // held, so memory is needed only when a line is longer than the capacity already there.
  void WriteLine(std::string_view line) override { text.assign(line); }
};

// The count is raised through the pointer after the wait, so the int must outlive the task. At
// 1/60 s a frame, 0.05 s is about three frames; the case below plays six.
gd::Task<> WaitThenCount(int* count) {
  co_await gd::Delay{0.05f};
  ++*count;
}

class AllocationFreeEventsTest : public testing::GameCoreTest {
 protected:
  // The backend goes in before the speaker is made. The frame played at the end keeps a first
  // frame's work out of the counts.
  AllocationFreeEventsTest() {
    gd::Audio::SetBackend(&backend);
    owner = engine.scene().CreateObject("Owner");
    label = engine.scene().CreateObject("Label");
    speaker = owner->AddComponent<gd::AudioSource>();
    speaker->SetClip(&clip);
    sink = std::make_shared<LastLine>();
    envelope = std::make_unique<AnalyticsEnvelope>(sink);
    engine.Tick(kFrame);
  }
  // The audio system holds the address of a member that dies right after this body, so the reset
  // has to come here.
  ~AllocationFreeEventsTest() override { gd::Audio::Reset(); }

  // `event`, then `frames` frames, three times; what the third time allocated.
  std::uint64_t AllocationsOnceWarm(const std::function<void()>& event, int frames) {
    std::uint64_t counted = 0;
    for (int pass = 0; pass < 3; ++pass) {
      const std::uint64_t before = gd::memory::AllocationCount();
      event();
      for (int f = 0; f < frames; ++f) engine.Tick(kFrame);
      // Each pass writes over the one before, so the first two may allocate freely and the third
      // is what gets returned. The count covers the event itself as well as its frames.
      counted = gd::memory::AllocationCount() - before;
    }
    return counted;
  }

  gd::NullAudioBackend backend;
  gd::AudioClip clip{"collectable-money-pickup", 0.2f};
  gd::GameObject* owner = nullptr;
  gd::GameObject* label = nullptr;
  gd::AudioSource* speaker = nullptr;
  std::shared_ptr<LastLine> sink;
  std::unique_ptr<AnalyticsEnvelope> envelope;
};

TEST_F(AllocationFreeEventsTest, AnEventDoneBeforeTakesNothingFromTheHeap) {
  // With counting off, a difference of 0 would prove nothing.
  ASSERT_TRUE(gd::memory::Counting());
  // Hides the fixture's list of strings of the same name; raising an int needs no heap.
  int calls = 0;
  gd::Transform* t = &label->transform();
  CallbackList<int> listeners;
  const struct {
    const char* what;
    std::function<void()> event;
    // Lets the event end inside its own pass: 12 frames are 0.2 s for the 0.1 s move, 6 are 0.1 s
    // for the 0.05 s waits.
    int frames;
  } cases[] = {
      {"a punch on a label", [&] { QuillExtensionMethods::PunchScale(t); }, 40},
      {"a punch killed by its target, then one completed",
       [&] {
         gd::Tweens::PunchScale(*t, {0.2f, 0.2f, 0.2f}, 0.5f, 5, 1);
         // The first punch is dropped and the second finished within the event, so neither has to
         // play out and 2 frames are enough.
         gd::CurrentTweens().KillAll(t);
         gd::Tweens::PunchScale(*t, {0.2f, 0.2f, 0.2f}, 0.5f, 5, 1);
         gd::CurrentTweens().CompleteAll(t);
       },
       2},
      {"a move along one axis and a sequence with a callback",
       [&] {
         gd::CurrentTweens()
             .NewSequence()
             .Append(gd::Tweens::LocalMoveY(*t, 2, 0.1f))
             .AppendCallback([&calls] { ++calls; })
             .SetTarget(t);
       },
       12},
      {"a deferred call whose callback holds three pointers",
       [&] {
         // Copied to locals so that the lambda holds three pointers by value: 24 bytes on a 64-bit
         // target, more than libstdc++'s std::function keeps inline.
         int* counter = &calls;
         gd::GameObject* a = owner;
         gd::GameObject* b = label;
         Timer::Instance().TimerWait(*speaker, 0.05f, [counter, a, b] { *counter += a != b ? 1 : 0; });
       },
       6},
      {"a listener added for a component, called, and taken back",
       [&] {
         // The owned listener adds 1 and the unowned one takes it off again, so this case leaves
         // the count as it was. RemoveAll takes back the first, Clear the second.
         listeners.Add(speaker, [&calls](int n) { calls += n; });
         listeners.Add([&calls](int n) { calls -= n; });
         listeners.Invoke(1);
         listeners.RemoveAll(speaker);
         listeners.Clear();
       },
       0},
      {"a sound and a one-shot", [&] { speaker->Play(), speaker->PlayOneShot(&clip, 0.5f); }, 20},
      {"a task that waits on the clock", [&] { (void)WaitThenCount(&calls); }, 6},
      {"an analytics line through the envelope",
       [&] { envelope->WriteLine(R"({"time":"2027-01-01T00:00:00.000Z","client":"game","name":"money_earned"})"); },
       0},
      {"a race's record made anew and summed up",
       [&] {
         RaceRecord& record = RaceRecord::Current();
         record.Reset();
         record.started = true;
         record.player.speeds.assign({10, 20, 30});
         record.player.times.assign({0.5f, 0.6f, 0.7f});
         record.opponent = record.player;
         record.playerDistance = record.opponentDistance = 40;
         record.requests.push_back({0.5f, true});
         record.asDriven.Reset(record.player, 1e9f, record.playerDistance);
         record.onTime.Reset(record.player, 0, record.playerDistance);
         record.stoppedAt = 1;
         (void)Summarise(record, true);
       },
       0},
  };
  for (const auto& c : cases) EXPECT_EQ(AllocationsOnceWarm(c.event, c.frames), 0u) << c.what;
  // An event that did nothing would pass the zero check too. The sequence, the deferred call and
  // the task each add one per pass, so a count above 0 shows that callbacks ran.
  EXPECT_GT(calls, 0);
  EXPECT_FALSE(sink->text.empty());
}

}  // namespace
}  // namespace game
