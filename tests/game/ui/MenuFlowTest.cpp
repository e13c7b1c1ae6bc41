// The menu flow's side paths in the booted game: the rewarded claim, an end screen with nothing earned, the showroom
// overview once the tutorial is done, a restart before it is done, and the developer overlays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "game/ui/DeveloperOverlays.h"
#include "game/ui/HighscoreTable.h"
#include "game/ui/MenuManager.h"
#include "game/ui/PlayerView.h"
#include "game/ui/StartMenuView.h"
#include "game/ui/TechStatsView.h"
#include "game/ui/TutorialView.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace game::test {
namespace {

TestWorldOptions Returning() { return {.playerData = R"({"tutorialCompleted":true,"isPerformanceMeasured":true})"}; }

TEST(MenuFlow, TheRewardedPathFinishesWithoutCreditingTheLevel) {
  TestWorld world(Returning());
  world.Step();
  int finishes = 0;
  world.Events().SubscribeEvent(CharacterEventType::ON_FINISH, [&] { ++finishes; });
  MenuManager* menus = world.Get<MenuManager>();

  menus->OnFinishGameWithReward();
  EXPECT_EQ(finishes, 1) << "at once";
  menus->OnRewardedAdReceivedRewardEvent(AdUnitIDs::GAME_FINISH);
  world.RunFor(0.95);
  EXPECT_EQ(finishes, 1);
  world.RunFor(0.1);
  EXPECT_EQ(finishes, 2) << "1 s after the reward";
  world.RunFor(3);
  EXPECT_EQ(finishes, 2) << "once";
  EXPECT_EQ(PlayerData::Instance().levelIndex, 0) << "neither path credits the level";
  EXPECT_EQ(PlayerData::Instance().money, 0);
}

TEST(MenuFlow, AnEndScreenWithNothingEarnedAddsNothingButStillLogsAndSorts) {
  TestWorld world(Returning());
  world.Step();
  ASSERT_EQ(LevelData::Instance().LevelBalance(), 0);
  PlayerData::Instance().score = 40;
  world.Raise(CharacterEventType::ON_FINISH_SCREEN);
  EXPECT_EQ(PlayerData::Instance().score, 40);
  EXPECT_TRUE(TestWorld::Logged("Updating User Score: 40"));
  HighscoreTable* board = HighscoreTable::Instance();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->IsShown());
  for (const HighscoreEntry& entry : board->entries()) {
    if (entry.isThisUser) {
      EXPECT_EQ(entry.score, 40);
    }
  }
}

TEST(MenuFlow, TheShowroomOverviewOnceTheTutorialIsDoneLeavesTheTutorialAlone) {
  TestWorld world(Returning());
  world.Step();
  ASSERT_TRUE(world.ClickButton("ShowroomButton"));
  EXPECT_FALSE(world.Get<StartMenuView>()->shown);
  EXPECT_FALSE(world.Get<TutorialView>()->shown());
  world.RunFor(1.1);
  ASSERT_TRUE(world.ClickButton("GoBackButton"));
  EXPECT_TRUE(world.Get<StartMenuView>()->shown);
  EXPECT_FALSE(world.Get<TutorialView>()->shown());
  EXPECT_EQ(PlayerData::Instance().completedTutorialStepCount, 0);
  EXPECT_EQ(TestWorld::Errors(), std::vector<std::string>{});
}

// The start button's tap is taken once in its 0.1 s before ON_START: a second START, a CARS tap, and a BACK after
// them change nothing.
TEST(MenuFlow, TheDelayedStartTapIsTakenOnce) {
  TestWorld world(Returning());
  world.Step();
  int starts = 0;
  world.Events().SubscribeEvent(CharacterEventType::ON_START, [&] { ++starts; });
  MenuManager* menus = world.Get<MenuManager>();
  ASSERT_TRUE(world.ClickButton("StartButton"));
  menus->StartLevel();          // START again, within the 0.1 s
  menus->EnterShowroom();       // CARS, within the 0.1 s
  world.RunFor(0.5);
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(world.Get<StartMenuView>()->shown);
  EXPECT_FALSE(world.Find("GoBackButton") && world.Find("GoBackButton")->activeInHierarchy())
      << "no showroom over the running level";
  menus->ExitShowroom();  // BACK after them
  world.RunFor(0.5);
  EXPECT_FALSE(world.Get<StartMenuView>()->shown) << "TAP TO START stays away while the level runs";
  EXPECT_EQ(starts, 1);
  menus->StartLevel();  // a START or CARS press outside the start screen (a key's, say)
  menus->EnterShowroom();
  world.RunFor(0.5);
  EXPECT_EQ(starts, 1) << "the running level is not started again";
  EXPECT_FALSE(world.Find("GoBackButton") && world.Find("GoBackButton")->activeInHierarchy());
}

// The fourth refusal on the first level restarts it while the tutorial is unfinished: the replay opens on the
// tutorial's overview alone, and its BACK leads to the start screen with the overview's bar gone.
TEST(MenuFlow, ARestartBeforeTheTutorialEndsShowsOnlyTheTutorialsOverview) {
  TestWorld world;
  world.RunFor(4);
  ASSERT_TRUE(world.Get<TutorialView>()->shown());
  ASSERT_TRUE(world.ClickButton("GoBackButton"));
  world.RunFor(1);
  ASSERT_TRUE(world.ClickButton("StartButton"));
  world.RunFor(1);
  world.Raise(CharacterEventType::ON_RESTART);
  world.RunFor(1.5);
  EXPECT_FALSE(world.Get<StartMenuView>()->shown) << "TAP TO START stays away from the overview";
  EXPECT_TRUE(world.Get<TutorialView>()->shown());
  ASSERT_TRUE(world.Find("GoBackButton") && world.Find("GoBackButton")->activeInHierarchy());
  ASSERT_TRUE(world.ClickButton("GoBackButton"));
  world.RunFor(1);
  EXPECT_TRUE(world.Get<StartMenuView>()->shown);
  EXPECT_FALSE(world.Get<TutorialView>()->shown());
  gd::GameObject* bar = world.Find("LockStatusText");
  EXPECT_FALSE(bar && bar->activeInHierarchy()) << "the SHOWROOM bar leaves with the overview";
}

TEST(MenuFlow, DeveloperOverlaysAreOffUntilShown) {
  TestWorld world(Returning());
  world.Step();
  PlayerView* readout = world.Get<PlayerView>();
  TechStatsView* stats = world.Get<TechStatsView>();
  ASSERT_TRUE(readout && stats);
  EXPECT_FALSE(readout->gameObject()->activeInHierarchy());
  EXPECT_FALSE(stats->gameObject()->activeInHierarchy());

  ShowDeveloperOverlays(world.engine().scene());
  world.RunFor(5);  // the frame rate is smoothed over many frames
  EXPECT_TRUE(readout->gameObject()->activeInHierarchy());
  EXPECT_EQ(readout->playerInfo().rfind("Memory Usage: ", 0), 0u) << readout->playerInfo();
  EXPECT_EQ(readout->levelInfo(), "Index: 1 | Length: SHORT | Difficulty: EASY")
      << "the level generated before the overlay was shown";
  EXPECT_EQ(stats->fpsText->text, "60");
}

}  // namespace
}  // namespace game::test
