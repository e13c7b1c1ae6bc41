// The run's progress bar in the booted game: put away on the start screen, filling without ever falling back while
// the runner runs the first level (held in a lane with no gate), full at the finish platform, gone soon after.
#include <gtest/gtest.h>

#include <string>

#include "game/level/LevelGenerator.h"
#include "game/ui/RunProgressView.h"
#include "platform/ui/Image.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using test::TestWorld;

TEST(RunProgress, HiddenBeforeTheStartFillsForwardDuringTheRunFullAtTheFinishThenHidden) {
  TestWorld world{test::TestWorldOptions{.playerData = R"({"tutorialCompleted":true})"}};
  ASSERT_TRUE(world.loaded);
  world.Step();
  auto* view = world.Get<RunProgressView>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->fill, nullptr);
  const LevelGenerator* generator = world.Get<LevelGenerator>();
  ASSERT_GT(generator->RunEndZ(), generator->RunStartZ() + 10) << "the generator knows the run's length";

  world.RunFor(0.5);
  EXPECT_FALSE(view->shown()) << "on the start screen";

  int levelEnds = 0;
  float fillAtEnd = -1;
  world.Events().SubscribeEvent(CharacterEventType::ON_LEVEL_END, [&] { ++levelEnds; });
  ASSERT_TRUE(world.ClickButton("StartButton"));
  world.RunFor(0.7);
  ASSERT_TRUE(view->shown()) << "the run has started";
  EXPECT_LT(view->fill->fillAmount, 0.1f);

  // Swipes to the right edge (a lane of pick-ups and no gate), the finger held there to the end of the track.
  gd::Vector2 finger;
  for (int swipe = 0; swipe < 9; ++swipe) {
    if (swipe > 0) {
      world.Release(finger);
      world.Step();
    }
    finger = {140, 500};
    world.Press(finger);
    world.Step();
    for (int i = 0; i < 10; ++i) {
      finger.x += 90;
      world.Move(finger);
      world.Step();
    }
  }

  float last = view->fill->fillAmount;
  bool forward = true, alwaysShown = true;
  int frames = 0;
  for (; frames < 60 * 60 && levelEnds == 0; ++frames) {
    world.Step();
    if (levelEnds > 0) break;
    alwaysShown = alwaysShown && view->shown();
    forward = forward && view->fill->fillAmount >= last;
    last = view->fill->fillAmount;
  }
  ASSERT_EQ(levelEnds, 1) << "the run reached the finish platform";
  EXPECT_TRUE(alwaysShown);
  EXPECT_TRUE(forward) << "the bar never went back";
  EXPECT_GT(last, 0.9f) << "just short of the finish, the bar was nearly full";
  fillAtEnd = view->fill->fillAmount;
  EXPECT_FLOAT_EQ(fillAtEnd, 1.0f) << "full at the finish platform";
  EXPECT_TRUE(view->shown()) << "the full bar stays a moment";

  world.RunFor(view->lingerAtFinish + 0.2);
  EXPECT_FALSE(view->shown()) << "put away on the result platform";
}

}  // namespace
}  // namespace game
