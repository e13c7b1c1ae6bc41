// The player character's reactions in the real game (booted headless from the shipped content): the run start, the
// end of the track, the race, the reset after a level, failed payments, the input wiring, the two models and their
// running motion.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "game/camera/CameraFollow.h"
#include "game/core/PlayerCharacter.h"
#include "game/level/EndPlatform.h"
#include "game/runner/CharacterAnimatorController.h"
#include "game/runner/CharacterInputController.h"
#include "game/runner/CharacterModelController.h"
#include "game/runner/CharacterMovementController.h"
#include "game/runner/CharacterRunPose.h"
#include "game/services/AnalyticEventManager.h"
#include "game/services/AnalyticsEventNames.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "platform/input/Joystick.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/services/AnalyticsFakes.h"
#include "platform/ui/WorldText.h"
#include "game/ui/StartMenuView.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;
using test::TestWorld;

// Boots the whole game for each test and keeps pointers to the character and the parts the tests
// watch. Tests drive it by raising character events, by finger input or by calling the character
// directly, then step time and read the state back. The pointers are taken after the first step
// because the character is initialised only then.
class PlayerCharacterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.loaded);
    world.Step();  // start-up: the character is initialised, the first level generated
    character = world.Character();
    ASSERT_NE(character, nullptr);
    movement = character->CharacterMovementController;
    animator = character->GetComponent<gd::Animator>();
    joystick = world.Get<gd::Joystick>();
    ASSERT_NE(joystick, nullptr);
  }

  // Counts how often an event is raised from now on. The returned pointer is also held by the
  // subscribed lambda, so it has to stay valid while further counters are added.
  int* Count(CharacterEventType type) {
    counters.push_back(0);
    int* counter = &counters.back();
    world.Events().SubscribeEvent(type, [counter] { ++*counter; });
    return counter;
  }
  // ON_START and the half second until the input is on.
  void StartRun() {
    world.Raise(CharacterEventType::ON_START);
    world.RunFor(0.55);
  }
  gd::Transform* Model() const { return character->transform()->Find("MainChild"); }
  gd::Vector3 Position() const { return character->transform()->position(); }
  bool IsRunning() const { return animator->GetBool("IsRunning"); }
  EndPlatform* End() const { return world.Get<EndPlatform>(); }

  // A player past the tutorial: its steps stop the runner and hide the joystick at the end of the track.
  TestWorld world{test::TestWorldOptions{.playerData = R"({"tutorialCompleted":true})"}};
  PlayerCharacter* character = nullptr;
  CharacterMovementController* movement = nullptr;
  gd::Animator* animator = nullptr;
  gd::Joystick* joystick = nullptr;
  // A deque, because push_back leaves references to existing elements valid; a vector could
  // reallocate and leave the subscribed lambdas with dangling pointers.
  std::deque<int> counters;
};

// [SECTION] the run

TEST_F(PlayerCharacterTest, RunStartPutsTheRunnerOnTheTrackAndItRunsForwardAtTheConfiguredSpeed) {
  // Leaves a turned model, free movement and the platform's camera limits in place, so that the
  // checks below pass only if ON_START itself resets them.
  Model()->SetLocalEulerAngles({0, 40, 0});
  movement->ChangeMovementType(MovementType::FREE);  // as the last level left them
  character->cameraFollow()->ChangeCameraConstraintsOnAxisX(CameraFollowType::END);
  world.Raise(CharacterEventType::ON_START);
  EXPECT_EQ(movement->MovementType(), MovementType::LINEER);
  EXPECT_EQ(character->cameraFollow()->sideLimit(), 1) << "the run's sideways limit";
  EXPECT_FALSE(IsRunning());
  world.RunFor(0.2);
  EXPECT_NEAR(Model()->localEulerAngles().y, 0, 1e-3f) << "turned back to no rotation in 0.1 s";

  // With the 0.2 s above this makes 0.55 s since ON_START, just past the half second after which
  // the input comes on.
  world.RunFor(0.35);
  ASSERT_TRUE(character->inputController()->active());
  EXPECT_EQ(movement->currentForwardSpeed(), movement->forwardSpeed());
  EXPECT_TRUE(IsRunning());
  const float z = Position().z;
  world.RunFor(1);
  EXPECT_NEAR(Position().z - z, movement->forwardSpeed(), movement->forwardSpeed() * 0.03f);
}

TEST_F(PlayerCharacterTest, BeforeTheRunStartsNothingMovesTheRunner) {
  const gd::Vector3 start = Position();
  world.Press({540, 500});
  world.RunFor(0.5);
  world.Move({900, 500});
  world.RunFor(1);
  EXPECT_EQ(Position(), start);
}

// The run is started first so that the input is on; otherwise the check would hold without the
// event doing anything.
TEST_F(PlayerCharacterTest, DeathTurnsTheInputOff) {
  StartRun();
  world.Raise(CharacterEventType::ON_DEATH);
  EXPECT_FALSE(character->inputController()->active());
}

// [SECTION] balance label

struct BalanceCase {
  int balance;
  const char* label;
};

class BalanceLabel : public PlayerCharacterTest, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(BalanceLabel, ShowsTheBalanceAfterADollarSign) {
  LevelData::Instance().AppendCurrentBalance(GetParam().balance);
  ASSERT_EQ(LevelData::Instance().Balance(), GetParam().balance);
  character->UpdateBalanceText();
  EXPECT_EQ(character->balanceText->text, GetParam().label);
}

// The larger amounts pin down that no thousands separator is put in: 1250 gives "$1250".
INSTANTIATE_TEST_SUITE_P(PlayerCharacter, BalanceLabel,
                         ::testing::Values(BalanceCase{0, "$0"}, BalanceCase{1250, "$1250"},
                                           BalanceCase{1000000, "$1000000"}));

// [SECTION] failed payments

TEST_F(PlayerCharacterTest, ThreeRefusalsPushBackAndTheFourthRestartsWithoutPushingBack) {
  // Subscribed before the first refusal. The refusals are counted in NotEnoughMoneyTimes, which
  // goes 1, 2, 3 and then back to 0 when the fourth raises ON_RESTART.
  int* restarts = Count(CharacterEventType::ON_RESTART);
  StartRun();
  float z = Position().z;
  character->PushBack();
  world.RunFor(0.5);
  EXPECT_LT(Position().z, z) << "the first refusal sends the runner backwards";
  character->PushBack();  // during the push-back: counted, but the recoil is not restarted
  EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, 2);
  // This makes 1.7 s since the first refusal: the recoil is over and the forward speed is back,
  // although a second refusal came in between.
  world.RunFor(1.2);
  EXPECT_FALSE(movement->pushingBack());
  EXPECT_EQ(movement->currentForwardSpeed(), movement->forwardSpeed());

  character->PushBack();
  world.RunFor(1.6);
  EXPECT_EQ(*restarts, 0);
  EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, 3);

  // The restart is raised inside this call: the checks follow without a step in between.
  character->PushBack();
  EXPECT_EQ(*restarts, 1);
  EXPECT_FALSE(movement->pushingBack());
  EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, 0) << "the count starts again with the new attempt";
  EXPECT_FALSE(character->inputController()->active());

  // The regenerated level's start screen says why, until the next start.
  gd::GameObject* notice = world.Find("Canvas/StartMenu/Notice");
  ASSERT_NE(notice, nullptr);
  // The notice has to outlast a long wait, since it goes when the player starts, not after a time.
  world.RunFor(6);
  EXPECT_TRUE(notice->activeInHierarchy());
  EXPECT_EQ(notice->GetComponent<gd::Text>()->text, StartMenuView::REFUSALS_RESTART_NOTICE);
  ASSERT_TRUE(world.ClickButton("StartButton"));
  world.RunFor(0.3);
  EXPECT_FALSE(notice->activeInHierarchy());
}

// [SECTION] the end of the track

TEST_F(PlayerCharacterTest, EnteringTheEndPlatformEndsTheTrackOnceAndTheRunnerWalksFreely) {
  int* levelEnds = Count(CharacterEventType::ON_LEVEL_END);
  ASSERT_NE(End(), nullptr);
  StartRun();
  // The lowest z of the platform's trigger box is the edge the runner meets first, since it runs
  // towards greater z.
  const gd::Vector3 end = End()->GetComponent<gd::BoxCollider>()->bounds().min;
  // Placed two units short of the platform, so that the runner enters it by its own run.
  character->transform()->SetPosition({1, 0, end.z - 2});
  // Stops on the step that raises the event, or gives up after 120 steps, so a run that never
  // arrives fails at the assertion instead of hanging.
  for (int i = 0; i < 120 && *levelEnds == 0; ++i) world.Step();
  ASSERT_EQ(*levelEnds, 1);

  const LevelData& level = LevelData::Instance();
  EXPECT_EQ(movement->MovementType(), MovementType::FREE);
  EXPECT_EQ(movement->minFreeConstraints.z, level.minZ);
  EXPECT_EQ(movement->maxFreeConstraints.z, level.maxZ);
  EXPECT_TRUE(joystick->gameObject()->activeSelf());
  EXPECT_TRUE(joystick->backgroundVisible);
  EXPECT_EQ(character->cameraFollow()->sideLimit(), 12) << "the result platform's sideways limit";
  EXPECT_EQ(character->cameraFollow()->currentOffset(), (gd::Vector3{0, 12, -3.5f}));

  const float z = Position().z;
  // A further second on the platform also shows that staying there does not end the level again.
  world.RunFor(1);
  EXPECT_EQ(Position().z, z) << "no forward run while walking freely";
  EXPECT_EQ(*levelEnds, 1);
}

TEST_F(PlayerCharacterTest, OtherTriggerVolumesDoNotEndTheTrack) {
  int* levelEnds = Count(CharacterEventType::ON_LEVEL_END);
  // A trigger box, but on an object without an EndPlatform component; the runner is put at that
  // object's position.
  gd::GameObject* other = world.engine().scene().CreateObject("SomeVolume");
  other->transform().SetPosition({0, 0, 500});
  auto* box = other->AddComponent<gd::BoxCollider>();
  box->SetTrigger(true);
  box->SetSize({4, 4, 4});
  character->transform()->SetPosition({0, 0, 500});
  world.Step(3);
  EXPECT_EQ(*levelEnds, 0);
}

TEST_F(PlayerCharacterTest, OnThePlatformAFingerWalksAndRunsAndLiftingItStopsBoth) {
  StartRun();
  // The event is raised by hand with the runner still on the track, so the limits in z are first
  // set to 5 units either side of it.
  LevelData::Instance().minZ = Position().z - 5;
  LevelData::Instance().maxZ = Position().z + 5;
  world.Raise(CharacterEventType::ON_LEVEL_END);
  world.Step();
  const gd::Vector3 start = Position();
  world.Press({540, 500});
  world.Step(2);
  world.Move({700, 500});  // full deflection to the right
  world.RunFor(1);
  EXPECT_NEAR(Position().x - start.x, movement->circularSpeed(), movement->circularSpeed() * 0.05f);
  EXPECT_TRUE(IsRunning());

  world.Release({700, 500});
  // Two steps let the release take effect before the resting position is taken; from there on it
  // must not change at all.
  world.Step(2);
  const gd::Vector3 stopped = Position();
  EXPECT_FALSE(IsRunning());
  world.RunFor(0.5);
  EXPECT_EQ(Position(), stopped);
}

// [SECTION] the race and after the level

TEST_F(PlayerCharacterTest, TheRaceHidesTheRunnerAndTheJoystick) {
  StartRun();
  world.Raise(CharacterEventType::ON_LEVEL_END);
  world.Raise(CharacterEventType::ON_RACE);
  EXPECT_FALSE(character->gameObject()->activeSelf());
  EXPECT_FALSE(joystick->gameObject()->activeSelf());
  EXPECT_FALSE(character->inputController()->active());
}

TEST_F(PlayerCharacterTest, RaceFinishFreezesTheCameraAndBringsTheFinishScreenTwoSecondsLater) {
  int* finishScreens = Count(CharacterEventType::ON_FINISH_SCREEN);
  character->OnRaceFinish();
  EXPECT_EQ(character->cameraFollow()->target(), nullptr);
  // The two checks enclose the two-second delay: nothing at 1.95 s, exactly one event at 2.05 s.
  world.RunFor(1.95);
  EXPECT_EQ(*finishScreens, 0);
  world.RunFor(0.1);
  EXPECT_EQ(*finishScreens, 1);
}

// One way out of a level: `name` becomes the test's suffix, and `logLine` is the text that must be
// in the log once `event` has been raised.
struct AfterLevelCase {
  const char* name;
  CharacterEventType event;
  const char* logLine;
};

class AfterLevel : public PlayerCharacterTest, public ::testing::WithParamInterface<AfterLevelCase> {};

TEST_P(AfterLevel, PutsTheRunnerBackUprightVisibleAndStill) {
  StartRun();
  // What the event has to undo is set up first: a refusal count of 2, a turned model, a hidden
  // runner and a camera without a target. Otherwise the checks could hold without the event doing
  // anything.
  LevelData::Instance().NotEnoughMoneyTimes = 2;
  world.Raise(CharacterEventType::ON_LEVEL_END);
  Model()->SetLocalEulerAngles({0, 120, 0});
  world.Raise(CharacterEventType::ON_RACE);
  character->OnRaceFinish();

  world.Raise(GetParam().event);
  EXPECT_TRUE(character->gameObject()->activeSelf());
  EXPECT_FALSE(character->inputController()->active());
  EXPECT_FALSE(IsRunning());
  EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, 0);
  EXPECT_EQ(character->cameraFollow()->target(), character->transform());
  EXPECT_TRUE(TestWorld::Logged(GetParam().logLine));
  // The rotations are read after two steps, unlike the checks above, which must hold as soon as
  // the event has been raised.
  world.Step(2);
  EXPECT_NEAR(Model()->rotation().EulerAngles().y, 0, 1e-3f);
  EXPECT_NEAR(character->transform()->rotation().EulerAngles().y, 0, 1e-3f);
}

// Both events go through the same checks; the lambda names the tests Finish and Restart instead of
// 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    PlayerCharacter, AfterLevel,
    ::testing::Values(AfterLevelCase{"Finish", CharacterEventType::ON_FINISH, "OnLevelFinish Called"},
                      AfterLevelCase{"Restart", CharacterEventType::ON_RESTART, "OnLevelRestart Called"}),
    [](const auto& info) { return std::string(info.param.name); });

// [SECTION] analytics

TEST_F(PlayerCharacterTest, LevelMomentsReachAnalytics) {
  gd::FakeEventAnalytics events;
  gd::FakeProgressionAnalytics progression;
  AnalyticEventManager::Instance().SetClients(&events, &progression);
  auto sent = [&](const char* name) { return events.Named(name).size(); };

  world.Raise(CharacterEventType::ON_START);
  EXPECT_EQ(sent(AnalyticsEventNames::LEVEL_STARTED), 1u) << "at the event, not with the input half a second later";
  world.Raise(CharacterEventType::ON_LEVEL_END);
  EXPECT_EQ(sent(AnalyticsEventNames::RUN_TRACK_COMPLETED), 1u);
  character->OnRaceFinish();
  EXPECT_EQ(sent(AnalyticsEventNames::RACE_TRACK_COMPLETED), 1u);
  world.Raise(CharacterEventType::ON_FINISH);
  EXPECT_EQ(sent(AnalyticsEventNames::LEVEL_FINISHED), 1u);
  world.Raise(CharacterEventType::ON_RESTART);
  EXPECT_EQ(sent(AnalyticsEventNames::LEVEL_RESTARTED), 1u);
  // The fakes are locals of this test, while the manager is reached through Instance() and may be
  // used after them, so it must let go of them before they are destroyed.
  AnalyticEventManager::Instance().SetClients(nullptr, nullptr);
}

// [SECTION] the two models and their running motion

struct ModelCase {
  int select;
  // The index that ends up shown: out-of-range choices go to the nearest model, so 2 gives 1 and
  // -1 gives 0.
  int shown;
};

class ModelChoice : public PlayerCharacterTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelChoice, ShowsOneModelAndPointsTheAnimatorAtItsRig) {
  auto* models = character->GetComponent<CharacterModelController>();
  ASSERT_NE(models, nullptr);
  ASSERT_EQ(models->models.size(), 2u);
  models->SetCharacterModel(GetParam().select);
  // The size check above makes 1 - shown the index of the other model.
  const int shown = GetParam().shown;
  EXPECT_TRUE(models->models[shown]->activeSelf());
  EXPECT_FALSE(models->models[1 - shown]->activeSelf());
  EXPECT_EQ(animator->rig(), &models->avatars[shown]->transform());
}

INSTANTIATE_TEST_SUITE_P(PlayerCharacter, ModelChoice,
                         ::testing::Values(ModelCase{0, 0}, ModelCase{1, 1}, ModelCase{2, 1}, ModelCase{-1, 0}));

TEST_F(PlayerCharacterTest, TheCharacterToggleShowsTheSavedChoice) {
  auto* models = character->GetComponent<CharacterModelController>();
  // The flag is written before the event is raised, because the event carries no argument and the
  // choice is taken from PlayerData. Switching back afterwards shows that the toggle works in both
  // directions.
  PlayerData::Instance().isCharacterChanged = true;
  PlayerCharacter::OnCharacterChanged.Invoke();
  EXPECT_TRUE(models->models[1]->activeSelf());
  PlayerData::Instance().isCharacterChanged = false;
  PlayerCharacter::OnCharacterChanged.Invoke();
  EXPECT_TRUE(models->models[0]->activeSelf());
}

TEST_F(PlayerCharacterTest, TheTwoModelsLookDifferent) {
  auto* models = character->GetComponent<CharacterModelController>();
  // Returns null when the model has no such part, and the assertion below stops the test before
  // that null is dereferenced.
  auto meshOf = [](gd::GameObject* model, const char* part) {
    gd::Transform* t = model->transform().Find(part);
    return t ? t->gameObject()->GetComponent<gd::MeshRenderer>() : nullptr;
  };
  gd::MeshRenderer* body0 = meshOf(models->models[0], "Body");
  gd::MeshRenderer* body1 = meshOf(models->models[1], "Body");
  ASSERT_TRUE(body0 && body1);
  EXPECT_NE(body0->mesh, body1->mesh);
  for (gd::GameObject* model : models->models)
    for (const char* limb : CharacterRunPose::kLimbNames)
      EXPECT_NE(model->transform().Find(limb), nullptr) << model->name() << " has no " << limb;
}

// Degrees the limb is turned about its own x axis, signed.
float Swing(gd::Transform* limb) {
  // An angle past 180 stands for a turn the other way: 350 becomes -10, which lets the signs of
  // two limbs be compared.
  float x = limb->localEulerAngles().x;
  return x > 180 ? x - 360 : x;
}

TEST_F(PlayerCharacterTest, RunningSwingsTheShownModelsLimbsAndIdleBringsThemToRest) {
  // Model 0 goes first, so that the last check can look at it after model 1 has replaced it.
  for (int select : {0, 1}) {
    SCOPED_TRACE(select);
    character->GetComponent<CharacterModelController>()->SetCharacterModel(select);
    gd::Transform* rig = animator->rig();
    ASSERT_NE(rig, nullptr);
    gd::Transform* leftLeg = rig->Find("LeftLeg");
    gd::Transform* rightLeg = rig->Find("RightLeg");
    gd::Transform* leftArm = rig->Find("LeftArm");

    character->CharacterAnimatorController->PerformRunAnimation();
    // The mirror checks below would also hold for limbs that never move, so the widest swing is
    // kept and must exceed 80% of kLegSwing.
    float widest = 0;
    for (int i = 0; i < 60; ++i) {
      world.Step();
      EXPECT_NEAR(Swing(leftLeg), -Swing(rightLeg), 1e-3f) << "the legs swing against each other";
      EXPECT_NEAR(Swing(leftArm), -Swing(leftLeg) * CharacterRunPose::kArmSwing / CharacterRunPose::kLegSwing, 1e-3f)
          << "each arm swings against the leg on its side";
      widest = std::max(widest, std::fabs(Swing(leftLeg)));
    }
    EXPECT_GT(widest, CharacterRunPose::kLegSwing * 0.8f);

    character->CharacterAnimatorController->PerformIdleAnimation();
    // The return to rest may take up to half a second; by then no leftover swing is allowed on any
    // limb.
    world.RunFor(0.5);
    for (const char* limb : CharacterRunPose::kLimbNames) EXPECT_EQ(rig->Find(limb)->localRotation(), gd::Quaternion());
  }
  // The model that was switched away from stands at rest too.
  auto* models = character->GetComponent<CharacterModelController>();
  EXPECT_EQ(models->models[0]->transform().Find("LeftLeg")->localRotation(), gd::Quaternion());
}

}  // namespace
}  // namespace game
