// A first start with a fresh record in the booted game: the tutorial's six steps at their moments (generation, leaving
// the overview, the end of the track, OK, 4 s after the car choice, OK), the race starting on the last OK with the
// record already saved as done; a second start shows no tutorial. A restart before the end begins it again.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/HostInput.h"
#include "game/camera/CameraFollow.h"
#include "game/core/PlayerCharacter.h"
#include "game/core/Tutorial.h"
#include "game/racing/CarBase.h"
#include "game/racing/ResultPlatformController.h"
#include "game/runner/CharacterInputController.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "game/ui/ConstantMenuView.h"
#include "game/ui/MenuManager.h"
#include "game/ui/StartMenuView.h"
#include "game/ui/TutorialView.h"
#include "platform/input/Joystick.h"
#include "platform/render/Camera.h"
#include "platform/storage/PreferencesStore.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using test::TestWorld;

class TutorialRun : public ::testing::Test {
 protected:
  double Now() const { return W().engine().time().time; }
  TutorialView* View() const { return W().Get<TutorialView>(); }
  int Count() const { return PlayerData::Instance().completedTutorialStepCount; }
  nlohmann::json Saved() const {
    return nlohmann::json::parse(W().boot().preferences().GetString(PlayerData::PLAYER_PREFS_KEY, "{}"));
  }
  bool JoystickShown() const { return W().Get<gd::Joystick>()->gameObject()->activeSelf(); }
  bool BackShown() const { return W().Get<MenuManager>()->goBackButton->activeSelf(); }
  bool InputOn() const { return W().Character()->inputController()->active(); }

  // Step 0 is up: the overview over the result platform with the goal and no OK button.
  void ExpectStepZero() {
    EXPECT_FALSE(W().Get<StartMenuView>()->shown);
    EXPECT_FALSE(W().Get<ConstantMenuView>()->gameObject()->activeSelf()) << "the header is away";
    EXPECT_TRUE(BackShown());
    EXPECT_TRUE(View()->shown());
    EXPECT_FALSE(View()->buttonShown());
    EXPECT_EQ(View()->text(), Tutorial::kGoalText);
  }

  // Runs to the end of the track (raised at once: the run itself is not what this test is about).
  void RunToTheEndOfTheTrack() {
    ASSERT_TRUE(W().ClickButton("StartButton"));
    W().RunFor(0.7);
    ASSERT_TRUE(InputOn());
    W().Raise(CharacterEventType::ON_LEVEL_END);
  }

  void StandInTheFirstRing() {
    ResultPlatformController* platform = W().Get<ResultPlatformController>();
    gd::Transform* ring = platform->transform()->Find("SelectionAreas/SelectionArea0/PurchaseArea/Ring");
    ASSERT_NE(ring, nullptr);
    W().Character()->transform()->SetPosition(ring->position());
    for (int i = 0; i < 600 && !LevelData::Instance().IsCarSelected; ++i) W().Step();
    ASSERT_TRUE(LevelData::Instance().IsCarSelected);
  }

  TestWorld& W() const { return *_world; }
  // Ends this game and boots another from `options` (the first must be gone before the next boots).
  void Reboot(const test::TestWorldOptions& options) {
    _world.reset();
    _world = std::make_unique<TestWorld>(options);
  }

 private:
  std::unique_ptr<TestWorld> _world = std::make_unique<TestWorld>();  // a fresh record
};

// Enter presses the button on screen, as a window's host does after each frame: on the tutorial's first view that is
// BACK (its only button), then START on the start screen, then the tutorial's OK at the end of the track.
TEST_F(TutorialRun, EnterPressesTheOnlyButtonOnEachView) {
  ASSERT_TRUE(W().loaded);
  auto enter = [&] {
    W().engine().input().KeyDown(gd::Key::Enter);
    W().Step();
    app::PressKeyButtons(W().engine().input());
    W().engine().input().KeyUp(gd::Key::Enter);
    W().Step();
  };
  W().Step();
  ExpectStepZero();
  enter();
  EXPECT_EQ(Count(), 1) << "BACK left the overview";
  EXPECT_TRUE(W().Get<StartMenuView>()->shown);
  W().RunFor(7);  // the first start's splash
  enter();
  W().RunFor(0.7);
  EXPECT_TRUE(InputOn()) << "START began the run";
  W().Raise(CharacterEventType::ON_LEVEL_END);
  ASSERT_EQ(Count(), 2);
  enter();
  EXPECT_EQ(Count(), 3) << "OK let the runner walk on";
  EXPECT_TRUE(InputOn());
}

TEST_F(TutorialRun, SixStepsGuideTheFirstLevelAndTheRaceStartsOnTheLastOk) {
  ASSERT_TRUE(W().loaded);
  std::vector<double> races;
  std::vector<bool> doneAtRace;
  W().Step();  // the first generation starts the tutorial: step 0
  W().Events().SubscribeEvent(CharacterEventType::ON_RACE, [&] {
    races.push_back(Now());
    doneAtRace.push_back(Saved().value("tutorialCompleted", false));
  });
  EXPECT_EQ(W().Character()->tutorialStarts, 1);
  ExpectStepZero();
  EXPECT_EQ(Count(), 0) << "starting the tutorial leaves the count";
  W().RunFor(1.1);
  CameraFollow* camera = W().Character()->cameraFollow();
  const gd::Vector3 over = LevelData::Instance().parkingLotAreaPosition + gd::Vector3{0, 20.5f, 7.5f};
  EXPECT_LT((camera->transform()->position() - over).Magnitude(), 0.01f) << "the camera over the parking lot";
  EXPECT_NEAR(camera->transform()->eulerAngles().x, 90, 0.1f) << "looking straight down";
  EXPECT_NEAR(camera->camera()->fieldOfView, 90, 0.01f);

  // Step 1: leaving the overview.
  ASSERT_TRUE(W().ClickButton("GoBackButton"));
  EXPECT_EQ(Count(), 1);
  EXPECT_FALSE(View()->shown());
  EXPECT_TRUE(View()->buttonShown());
  EXPECT_EQ(View()->text(), "");
  EXPECT_TRUE(W().Get<StartMenuView>()->shown);
  EXPECT_TRUE(W().Get<ConstantMenuView>()->gameObject()->activeSelf());
  EXPECT_FALSE(BackShown());
  W().RunFor(7);  // the splash of a first start (the benchmark) is gone by now

  // Step 2: the end of the track halts the runner while the car choice is explained.
  RunToTheEndOfTheTrack();
  EXPECT_EQ(Count(), 2);
  EXPECT_FALSE(InputOn());
  EXPECT_FALSE(JoystickShown());
  EXPECT_TRUE(View()->shown());
  EXPECT_TRUE(View()->buttonInteractable());
  EXPECT_EQ(View()->text(), Tutorial::kChooseCarText);

  // Step 3: OK, walk on.
  ASSERT_TRUE(W().ClickButton("OkButton"));
  EXPECT_EQ(Count(), 3);
  EXPECT_TRUE(InputOn());
  EXPECT_TRUE(JoystickShown());
  EXPECT_FALSE(View()->shown());
  EXPECT_EQ(View()->text(), "");

  // Step 4: four seconds after the choice, the race camera and the controls explained; no race yet.
  StandInTheFirstRing();
  const double chosen = Now();
  W().RunFor(3.9);
  EXPECT_EQ(Count(), 3);
  EXPECT_FALSE(View()->shown());
  W().RunFor(0.15);
  EXPECT_EQ(Count(), 4);
  EXPECT_TRUE(View()->shown());
  EXPECT_TRUE(View()->buttonInteractable());
  EXPECT_EQ(View()->text(), Tutorial::kRaceText);
  EXPECT_EQ(camera->target(), W().Get<ResultPlatformController>()->playerCar->transform())
      << "the race camera follows the player's car";
  W().RunFor(5);
  EXPECT_TRUE(races.empty()) << "the race waits for the OK";
  EXPECT_FALSE(Saved().value("tutorialCompleted", false));

  // Step 5: OK, done and saved, and the race starts.
  const double ok = Now();
  ASSERT_TRUE(W().ClickButton("OkButton"));
  EXPECT_EQ(Count(), 5);
  EXPECT_FALSE(View()->shown());
  ASSERT_EQ(races.size(), 1u);
  EXPECT_EQ(races[0], ok) << "the race starts on the OK";
  EXPECT_TRUE(doneAtRace[0]) << "the record is saved as done before the race starts";
  EXPECT_TRUE(PlayerData::Instance().tutorialCompleted);
  EXPECT_GT(ok - chosen, 9);
  EXPECT_EQ(TestWorld::Errors(), std::vector<std::string>{});

  // A second start from this record shows no tutorial.
  const std::string record = W().boot().preferences().GetString(PlayerData::PLAYER_PREFS_KEY);
  test::TestWorldOptions again;
  again.playerData = record;
  Reboot(again);
  W().Step();
  EXPECT_EQ(W().Character()->tutorialStarts, 0);
  EXPECT_TRUE(W().Get<StartMenuView>()->shown);
  EXPECT_FALSE(View()->shown());
  EXPECT_FALSE(BackShown());
  W().RunFor(3);
  EXPECT_TRUE(W().ClickButton("StartButton"));
}

TEST_F(TutorialRun, ARestartBeforeTheEndBeginsAgainAtStepZeroAndKeepsTheCount) {
  W().Step();
  ASSERT_TRUE(W().ClickButton("GoBackButton"));
  W().RunFor(7);
  RunToTheEndOfTheTrack();
  ASSERT_TRUE(W().ClickButton("OkButton"));
  ASSERT_EQ(Count(), 3);

  W().Raise(CharacterEventType::ON_RESTART);  // the fourth refused gate, say
  EXPECT_EQ(W().Character()->tutorialStarts, 2);
  EXPECT_EQ(Count(), 3) << "the stored count keeps its value until the next step";
  // The menus' own replay reaction (start screen in) runs after the generation's step 0, as in the game.
  EXPECT_TRUE(View()->shown());
  EXPECT_FALSE(View()->buttonShown());
  EXPECT_EQ(View()->text(), Tutorial::kGoalText);
  ASSERT_TRUE(W().ClickButton("GoBackButton"));
  EXPECT_EQ(Count(), 1);
  EXPECT_FALSE(View()->shown());
}

}  // namespace
}  // namespace game
