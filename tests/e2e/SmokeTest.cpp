// The whole game, booted headless from the shipped content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/LevelGenerator.h"
#include "game/runner/CharacterInputController.h"
#include "game/state/PlayerData.h"
#include "game/ui/SplashView.h"
#include "game/ui/StartMenuView.h"
#include "platform/input/Joystick.h"
#include "platform/render/LineRenderer.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;
using test::TestWorld;

// Boots with a record that has the tutorial marked as done, so the start menu is expected on
// screen instead of the tutorial's overview. Nothing presses a button here: the game is only left
// running, and any error logged on the way fails the test.
TEST(Smoke, BootsAndRunsFiveSecondsWithoutErrors) {
  TestWorld world({.playerData = R"({"tutorialCompleted":true})"});
  ASSERT_TRUE(world.loaded);
  EXPECT_TRUE(world.boot().sceneErrors().empty());
  world.RunFor(5);
  EXPECT_EQ(TestWorld::Errors(), Strings{});
  // Five seconds at 60 frames a second are 300 frames. The exact count also shows that booting
  // itself adds no frame.
  EXPECT_EQ(world.engine().time().frameCount, 300u);
  EXPECT_TRUE(world.boot().levelGenerator()->CurrentLevel().has_value());
  EXPECT_TRUE(world.Get<SplashView>()->IsActive()) << "the first start keeps the loading screen up for 6 s";
  EXPECT_TRUE(world.Get<StartMenuView>()->shown);
}

TEST(Smoke, SwipeTrailOnTheFirstPlatformGrowsWholeAtStart) {
  TestWorld world;
  ASSERT_TRUE(world.loaded);
  gd::GameObject* trail = world.Find("SwipeTrail");
  ASSERT_NE(trail, nullptr);
  auto* line = trail->GetComponent<gd::LineRenderer>();
  ASSERT_NE(line, nullptr);
  const int n = line->positionCount();
  ASSERT_GT(n, 2);
  // Read before any frame has run, while the line still has its authored shape; after the first
  // step it would be too late to know where the whole line ends.
  const gd::Vector3 last = line->GetPosition(n - 1);
  world.Step(2);
  EXPECT_NE(line->GetPosition(n - 1), last) << "the line starts collapsed onto its first point";
  world.RunFor(2);
  EXPECT_EQ(line->GetPosition(n - 1), last) << "and is whole again once its time is over";
}

TEST(Smoke, StartButtonBeginsTheRunAndTheRunnerReachesTheResultPlatform) {
  TestWorld world({.playerData = R"({"tutorialCompleted":true})"});
  ASSERT_TRUE(world.loaded);
  world.Step();
  int levelEnds = 0;
  // Subscribed before the button is pressed, so no level end can slip by uncounted. The loop below
  // stops after the second in which the first one arrives.
  world.Events().SubscribeEvent(CharacterEventType::ON_LEVEL_END, [&] { ++levelEnds; });
  float startZ = world.Character()->transform()->position().z;

  ASSERT_TRUE(world.ClickButton("StartButton"));
  world.RunFor(0.7);
  EXPECT_FALSE(world.Get<StartMenuView>()->shown);
  EXPECT_TRUE(world.Character()->inputController()->active());

  // The runner runs by itself until the end platform's trigger; generous for the longest first level.
  for (int second = 0; second < 120 && levelEnds == 0; ++second) world.RunFor(1);
  EXPECT_EQ(levelEnds, 1);
  EXPECT_GT(world.Character()->transform()->position().z, startZ);
  EXPECT_TRUE(world.Get<gd::Joystick>()->gameObject()->activeSelf()) << "the joystick is shown on the platform";
  EXPECT_EQ(TestWorld::Errors(), Strings{});
}

TEST(Smoke, SecondStartContinuesFromTheSavedRecord) {
  std::string saved;
  {
    TestWorld first;
    ASSERT_TRUE(first.loaded);
    first.RunFor(1);
    PlayerData::Instance().levelIndex = 3;
    PlayerData::Instance().Save();
    saved = PlayerData::Instance().ToJson();
  }
  // The inner block has ended, so the first game is gone before the next one boots. The JSON
  // string carries the record across.
  test::TestWorldOptions options;
  options.playerData = saved;
  TestWorld second(options);
  ASSERT_TRUE(second.loaded);
  second.Step();
  EXPECT_EQ(PlayerData::Instance().levelIndex, 3);
  // The stored index 3 selects the level whose own LevelIndex is 4, one higher than the record's
  // number.
  EXPECT_EQ(second.boot().levelGenerator()->CurrentLevel()->LevelIndex, 4);
  EXPECT_EQ(TestWorld::Errors(), Strings{});
}

}  // namespace
}  // namespace game
