#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/core/Log.h"

namespace gd {
namespace {

// What a gameplay component sees in its fixed step and its frame update.
struct TouchReader : Component {
  std::vector<int> fixedCounts;
  std::vector<Touch> seen;  // first touch of each frame, if any
  void FixedUpdate() override { fixedCounts.push_back(Engine::Current().input().touchCount()); }
  void Update() override {
    Input& in = Engine::Current().input();
    if (in.touchCount() > 0) seen.push_back(in.GetTouch(0));
  }
};

TEST(Input, PhasesAndPerFrameDelta) {
  Engine e;
  Input& in = e.input();
  auto* reader = e.scene().CreateObject("R")->AddComponent<TouchReader>();
  e.Tick(0.02f);  // Start

  in.PointerDown(0, {100, 100});
  e.Tick(0.02f);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, Vector2{});

  // Several moves between two frames make one delta from the previous frame's position.
  in.PointerMove(0, {110, 100});
  in.PointerMove(0, {130, 90});
  e.Tick(0.02f);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vector2{30, -10}));
  EXPECT_EQ(in.GetTouch(0).position, (Vector2{130, 90}));

  e.Tick(0.02f);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, Vector2{});

  in.PointerUp(0, {140, 90});
  e.Tick(0.02f);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vector2{10, 0}));

  e.Tick(0.02f);
  EXPECT_EQ(in.touchCount(), 0);
  // Input is applied before the fixed steps, so they see the same touches as Update.
  EXPECT_EQ(reader->fixedCounts, (std::vector<int>{0, 1, 1, 1, 1, 0}));
  EXPECT_EQ(reader->seen.size(), 4u);
}

TEST(Input, PressAndLiftInOneFrameStillLastTwoFrames) {
  Engine e;
  Input& in = e.input();
  in.PointerDown(0, {5, 5});
  in.PointerUp(0, {5, 5});
  in.PointerDown(0, {50, 50});  // a second click queued behind the first
  e.Tick(0.02f);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  e.Tick(0.02f);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(in.GetTouch(0).position, (Vector2{5, 5}));
  e.Tick(0.02f);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in.GetTouch(0).position, (Vector2{50, 50}));
}

TEST(Input, TouchesKeepPressOrderAndStrayEventsAreIgnored) {
  Engine e;
  Input& in = e.input();
  in.PointerMove(0, {1, 1});  // a hovering mouse
  in.PointerUp(3, {1, 1});    // a lift with no press
  e.Tick(0.02f);
  EXPECT_EQ(in.touchCount(), 0);

  in.PointerDown(2, {10, 10});
  e.Tick(0.02f);
  in.PointerDown(0, {20, 20});
  e.Tick(0.02f);
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).fingerId, 2);
  EXPECT_EQ(in.GetTouch(1).fingerId, 0);

  in.ReleaseAll();
  e.Tick(0.02f);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Ended);
}

TEST(Input, ConsumedTouchNeverReachesGameplay) {
  Engine e;
  Input& in = e.input();
  std::vector<TouchPhase> uiSaw;
  UiInputHooks hooks;
  hooks.pointer = [&](const Touch& t) {
    if (t.fingerId == 0) uiSaw.push_back(t.phase);
    return t.position.x < 100;  // a "button" along the left edge
  };
  in.SetUiHooks(hooks);

  in.PointerDown(0, {50, 500});
  in.PointerDown(1, {500, 500});
  e.Tick(0.02f);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).fingerId, 1);
  EXPECT_TRUE(in.IsConsumed(0));
  EXPECT_EQ(in.allTouches().size(), 2u);

  // Dragged off the button, it stays the UI's for its whole life.
  in.PointerMove(0, {600, 500});
  e.Tick(0.02f);
  EXPECT_EQ(in.touchCount(), 1);
  in.PointerUp(0, {600, 500});
  e.Tick(0.02f);
  EXPECT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).fingerId, 1);
  EXPECT_EQ(uiSaw, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}));

  // A later press with the same finger id is judged afresh.
  in.PointerDown(0, {700, 500});
  e.Tick(0.02f);
  EXPECT_EQ(in.touchCount(), 2);
}

TEST(Input, MisuseIsReportedAndNeutral) {
  Engine e;
  Input& in = e.input();
  Log::Clear();
  const Touch& none = in.GetTouch(0);
  EXPECT_EQ(none.position, Vector2{});
  EXPECT_TRUE(Log::Contains("Input::GetTouch(0)"));

  EXPECT_EQ(in.screenWidth(), 1080);
  EXPECT_EQ(in.screenHeight(), 1920);
  in.SetScreenSize(0, 700);
  EXPECT_TRUE(Log::Contains("keeping 1080x1920"));
  EXPECT_EQ(in.screenWidth(), 1080);
  in.SetScreenSize(720, 1280);
  EXPECT_EQ(in.screenHeight(), 1280);
}

// A flood of fingers (a hostile recording holds a million) is bounded: ten fingers are followed, the rest ignored,
// and at most kMaxQueuedEvents events wait for a frame, so no frame's work grows with the flood.
TEST(Input, FingersAndWaitingEventsAreBounded) {
  Engine e;
  Input& in = e.input();
  Log::Clear();
  for (int f = 0; f < 12; ++f) in.PointerDown(f, {float(f), 0});
  in.BeginFrame(0);
  ASSERT_EQ(in.touchCount(), Input::kMaxFingers);
  EXPECT_EQ(in.GetTouch(9).fingerId, 9);
  in.PointerUp(11, {0, 0});  // never followed: nothing to lift
  in.BeginFrame(0.1);
  EXPECT_EQ(in.touchCount(), Input::kMaxFingers);

  for (int i = 0; i < 2 * static_cast<int>(Input::kMaxQueuedEvents); ++i) in.PointerMove(0, {float(i), 1});
  EXPECT_TRUE(Log::Contains("pointer events between two frames; the rest are dropped"));
  in.BeginFrame(0.2);
  EXPECT_EQ(in.GetTouch(0).position, (Vector2{float(Input::kMaxQueuedEvents - 1), 1}));
}

// The first finger lifted in a frame without a physics step leaves its movement since the last step to the next
// step; a step clears it.
TEST(Input, AFingerLiftedBetweenStepsLeavesItsMovementToTheNextStep) {
  Engine e;
  Input& in = e.input();
  in.PointerDown(0, {100, 100});
  in.BeginFrame(0);
  in.EndFixedStep();
  in.PointerMove(0, {110, 100});
  in.BeginFrame(0.01);  // no step in this frame
  in.PointerUp(0, {125, 100});
  in.BeginFrame(0.02);  // nor in this one: the touch ends here
  EXPECT_EQ(in.GetTouch(0).stepDeltaPosition, (Vector2{25, 0}));
  in.BeginFrame(0.03);
  EXPECT_EQ(in.touchCount(), 0);
  EXPECT_EQ(in.liftedStepDelta(), (Vector2{25, 0}));
  in.EndFixedStep();
  EXPECT_EQ(in.liftedStepDelta(), Vector2{});
}

}  // namespace
}  // namespace gd
