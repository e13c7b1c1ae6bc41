// The pause in the booted game: the clocks stand still under it (the run, the race and its wall-clock glides), the
// HUD's button only shows in play, a tap resumes after a 3-2-1 in play and at once on a menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/RaceDriver.h"
#include "game/ui/PauseMenuView.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {
namespace {

using e2e::RaceDriver;
using e2e::RaceLog;
using test::TestWorld;

test::TestWorldOptions Returning() {
  return {.playerData = R"({"tutorialCompleted":true,"keyCount":3,"isPerformanceMeasured":true})"};
}

bool Shown(TestWorld& world, const char* name) {
  gd::GameObject* o = world.Find(name);
  return o && o->activeInHierarchy();
}

TEST(Pause, TheRunStandsStillUntilTheCountdownAfterATapIsOver) {
  TestWorld world(Returning());
  world.Step();
  EXPECT_FALSE(Shown(world, "PauseButton")) << "not on the start screen";
  ASSERT_TRUE(world.ClickButton("StartButton"));
  world.RunFor(1.5);
  ASSERT_TRUE(Shown(world, "PauseButton")) << "in the run";
  gd::Transform* runner = world.Character()->transform();
  const float z = runner->position().z;
  const double gameTime = world.engine().time().time;

  ASSERT_TRUE(world.ClickButton("PauseButton"));
  PauseMenuView* pause = PauseMenuView::Instance();
  ASSERT_NE(pause, nullptr);
  world.RunFor(5);
  EXPECT_TRUE(pause->paused());
  EXPECT_TRUE(Shown(world, "PauseOverlay"));
  EXPECT_TRUE(Shown(world, "Canvas/PauseMenu/PauseOverlay/HintText"));
  EXPECT_FALSE(Shown(world, "PauseButton"));
  EXPECT_EQ(runner->position().z, z);
  EXPECT_EQ(world.engine().time().time, gameTime);

  ASSERT_TRUE(world.ClickButton("PauseOverlay"));
  EXPECT_TRUE(pause->countingDown());
  EXPECT_FALSE(world.ClickButton("PauseOverlay")) << "a tap during the countdown is taken and does nothing";
  world.Step();
  EXPECT_EQ(world.Find("Canvas/PauseMenu/PauseOverlay/CountText")->GetComponent<gd::Text>()->text, "3");
  world.RunFor(0.8);
  EXPECT_EQ(world.Find("Canvas/PauseMenu/PauseOverlay/CountText")->GetComponent<gd::Text>()->text, "2");
  world.RunFor(1.2);
  EXPECT_TRUE(pause->paused()) << "2 s into a 2.1 s countdown";
  EXPECT_EQ(runner->position().z, z);
  world.RunFor(0.2);
  EXPECT_FALSE(pause->paused());
  EXPECT_FALSE(Shown(world, "PauseOverlay"));
  EXPECT_TRUE(Shown(world, "PauseButton"));
  world.RunFor(0.5);
  EXPECT_GT(runner->position().z, z + 1) << "running again";
  EXPECT_EQ(TestWorld::Errors(), std::vector<std::string>{});
}

// The page hidden on a menu: the reason is shown and a tap goes straight back; a pause during a countdown waits for
// a new tap.
TEST(Pause, AHostPauseShowsWhyAndOnAMenuResumesAtOnce) {
  TestWorld world(Returning());
  world.Step();
  PauseMenuView* pause = PauseMenuView::Instance();
  ASSERT_NE(pause, nullptr);
  pause->Pause(PauseReason::PageHidden);
  world.Step();
  ASSERT_TRUE(world.ClickButton("PauseOverlay"));
  EXPECT_TRUE(pause->paused()) << "a tap under way as the pause came is not an answer to it";
  world.RunFor(PauseMenuView::kTapGuardSeconds);
  EXPECT_EQ(world.Find("Canvas/PauseMenu/PauseOverlay/ReasonText")->GetComponent<gd::Text>()->text,
            PauseMenuView::ReasonText(PauseReason::PageHidden));
  {
    const gd::Scene& scene = world.engine().scene();
    gd::Selectable* start = gd::EventSystem::FindSelectable(scene, "StartButton");
    ASSERT_NE(start, nullptr);
    const gd::Vector2 centre = start->GetComponent<gd::RectTransform>()->screenRect().center();
    EXPECT_EQ(gd::EventSystem::HitTest(scene, centre), pause->resumeButton) << "a tap lands on the pause screen";
  }
  ASSERT_TRUE(world.ClickButton("PauseOverlay"));
  EXPECT_FALSE(pause->paused()) << "no countdown on the start screen";
  EXPECT_EQ(world.engine().time().timeScale, 1.0f);

  ASSERT_TRUE(world.ClickButton("StartButton"));
  world.RunFor(1);
  pause->Pause(PauseReason::Button);
  world.RunFor(PauseMenuView::kTapGuardSeconds);
  ASSERT_TRUE(world.ClickButton("PauseOverlay"));
  world.RunFor(1);
  pause->Pause(PauseReason::Landscape);
  EXPECT_FALSE(pause->countingDown());
  world.RunFor(3);
  EXPECT_TRUE(pause->paused()) << "waits for a new tap";
  EXPECT_TRUE(Shown(world, "Canvas/PauseMenu/PauseOverlay/ReasonText"));
}

// The cars' gear glides wait on the wall clock: a pause mid-race must hold it too, or the rival's gears would run
// on under the pause. The race with a long pause ends as the same race without one.
TEST(Pause, AMidRacePauseChangesNeitherTheWinnerNorTheTimes) {
  std::vector<RaceLog> logs;
  for (bool withPause : {false, true}) {
    SCOPED_TRACE(withPause ? "paused" : "plain");
    TestWorld world(Returning());
    RaceDriver race(world);
    race.StartAndEndTrack();
    race.ChooseCar(0);
    bool pausedOnce = false;
    race.afterStep = [&] {
      if (!withPause || pausedOnce || race.log.manualRace < 0 || race.Now() < race.log.manualRace + 1.5) return;
      pausedOnce = true;
      const float player = race.PlayerCar()->transform()->position().z;
      const float rival = race.OpponentCar()->transform()->position().z;
      PauseMenuView::Instance()->Pause(PauseReason::PageHidden);
      world.RunFor(6);
      EXPECT_EQ(race.PlayerCar()->transform()->position().z, player);
      EXPECT_EQ(race.OpponentCar()->transform()->position().z, rival);
      PauseMenuView::Instance()->Resume();
      world.RunFor(2.2);
      EXPECT_FALSE(PauseMenuView::Instance()->paused());
    };
    race.Race(0.12f);
    EXPECT_TRUE(!withPause || pausedOnce);
    ASSERT_GT(race.log.playerTime, 0);
    ASSERT_GT(race.log.opponentTime, 0);
    logs.push_back(race.log);
  }
  EXPECT_EQ(logs[0].playerFirst, logs[1].playerFirst);
  EXPECT_NEAR(logs[0].playerTime, logs[1].playerTime, 2.0 / 60);
  EXPECT_NEAR(logs[0].opponentTime, logs[1].opponentTime, 2.0 / 60);
}

}  // namespace
}  // namespace game
