// Keyboard state: held / pressed / released per frame, the axes and actions, and focus loss.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"

namespace gd {
namespace {

TEST(Keyboard, PressHoldReleaseAcrossFrames) {
  Engine e;
  Input& in = e.input();
  in.KeyDown(Key::Space);
  EXPECT_FALSE(in.GetKey(Key::Space));  // nothing applies before the frame starts
  e.Tick(1 / 60.0f);
  EXPECT_TRUE(in.GetKey(Key::Space));
  EXPECT_TRUE(in.GetKeyDown(Key::Space));
  // Space also drives the ShiftUp action, which follows the key's own press edge.
  EXPECT_TRUE(in.GetActionDown(InputAction::ShiftUp));
  e.Tick(1 / 60.0f);
  EXPECT_TRUE(in.GetKey(Key::Space));
  EXPECT_FALSE(in.GetKeyDown(Key::Space));
  in.KeyUp(Key::Space);
  e.Tick(1 / 60.0f);
  EXPECT_FALSE(in.GetKey(Key::Space));
  EXPECT_TRUE(in.GetKeyUp(Key::Space));
  // A release edge lasts one frame, so this tick must clear it.
  e.Tick(1 / 60.0f);
  EXPECT_FALSE(in.GetKeyUp(Key::Space));
}

TEST(Keyboard, TapBetweenTwoFramesStillCountsOnce) {
  Engine e;
  Input& in = e.input();
  in.KeyDown(Key::N);
  in.KeyUp(Key::N);
  e.Tick(1 / 60.0f);
  // Both events were waiting before the tick. Applied together they would leave the key up and
  // hide the press, so the press shows in this frame and the release in the next.
  EXPECT_TRUE(in.GetKeyDown(Key::N));
  EXPECT_TRUE(in.GetActionDown(InputAction::Nitrous));
  e.Tick(1 / 60.0f);
  EXPECT_FALSE(in.GetKey(Key::N));
  EXPECT_TRUE(in.GetKeyUp(Key::N));
  EXPECT_FALSE(in.GetActionDown(InputAction::Nitrous));
}

TEST(Keyboard, AxesFromArrowsAndLetters) {
  struct Case {
    std::vector<Key> held;
    float horizontal, vertical;
  };
  const Case cases[] = {
      {{}, 0, 0},       {{Key::Left}, -1, 0},
      {{Key::D}, 1, 0}, {{Key::A, Key::Right}, 0, 0},  // both ways cancel
      {{Key::W}, 0, 1}, {{Key::Down, Key::Left}, -1, -1},
  };
  for (const Case& c : cases) {
    // A fresh engine for each row, so keys held in one row cannot leak into the next.
    Engine e;
    for (Key k : c.held) e.input().KeyDown(k);
    e.Tick(1 / 60.0f);
    // Exact comparison is fine here, as the expected axis values are the whole numbers -1, 0 and
    // 1.
    EXPECT_EQ(e.input().GetAxis(InputAxis::Horizontal), c.horizontal);
    EXPECT_EQ(e.input().GetAxis(InputAxis::Vertical), c.vertical);
  }
}

TEST(Keyboard, FocusLossReleasesHeldKeys) {
  Engine e;
  Input& in = e.input();
  in.KeyDown(Key::Right);
  in.KeyDown(Key::Enter);
  e.Tick(1 / 60.0f);
  EXPECT_TRUE(in.GetActionDown(InputAction::Submit));
  // Keys held at focus loss end with an ordinary release edge, so code waiting for GetKeyUp still
  // gets it.
  in.ReleaseAll();
  e.Tick(1 / 60.0f);
  EXPECT_FALSE(in.GetKey(Key::Right));
  EXPECT_TRUE(in.GetKeyUp(Key::Right));
  EXPECT_EQ(in.GetAxis(InputAxis::Horizontal), 0);
  EXPECT_FALSE(in.GetKey(Key::Count));  // not a key: reads as up, no crash
}

}  // namespace
}  // namespace gd
