// The run's progress bar in the booted game: put away on the start screen, filling without ever falling back while
// the runner runs the first level (held in a lane with no gate), full at the finish platform, gone soon after.
#include <gtest/gtest.h>

#include <string>

#include "e2e/ScriptedPlayer.h"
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
  world.Events().SubscribeEvent(CharacterEventType::ON_LEVEL_END, [&] { ++levelEnds; });
  ASSERT_TRUE(world.ClickButton("StartButton"));
  world.RunFor(0.7);
  ASSERT_TRUE(view->shown()) << "the run has started";
  EXPECT_LT(view->fill->fillAmount, 0.1f);

  // The right edge's lane (pick-ups, no gate), the finger held there to the end of the track; the bar is read
  // each frame until the level ends.
  float last = view->fill->fillAmount;
  bool forward = true, alwaysShown = true;
  e2e::ScriptedPlayer(world).RunInTheRightEdgeLane([&] {
    if (levelEnds > 0) return true;
    alwaysShown = alwaysShown && view->shown();
    forward = forward && view->fill->fillAmount >= last;
    last = view->fill->fillAmount;
    return false;
  });
  ASSERT_EQ(levelEnds, 1) << "the run reached the finish platform";
  EXPECT_TRUE(alwaysShown);
  EXPECT_TRUE(forward) << "the bar never went back";
  EXPECT_GT(last, 0.9f) << "just short of the finish, the bar was nearly full";
  EXPECT_FLOAT_EQ(view->fill->fillAmount, 1.0f) << "full at the finish platform";
  EXPECT_TRUE(view->shown()) << "the full bar stays a moment";

  world.RunFor(view->lingerAtFinish + 0.2);
  EXPECT_FALSE(view->shown()) << "put away on the result platform";
}

}  // namespace
}  // namespace game
