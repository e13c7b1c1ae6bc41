// The character's life cycle in the real game: what Init builds, the base reactions, and the order in which the
// listeners of each level event run.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "game/base/CallTrace.h"
#include "game/camera/CameraFollow.h"
#include "game/core/PlayerCharacter.h"
#include "game/runner/CharacterInputController.h"
#include "game/runner/CharacterModelController.h"
#include "game/runner/CharacterMovementController.h"
#include "game/services/AudioManager.h"
#include "game/state/GameConfig.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "game/ui/MenuManager.h"
#include "platform/input/Joystick.h"
#include "platform/ui/WorldText.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;
using test::TestWorld;

// Each test gets its own loaded world, stepped once. A failed ASSERT in SetUp makes GoogleTest
// skip the test body, so the tests may use character without checking it.
class CharacterLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.loaded);
    world.Step();  // start-up: the character is initialised, the first level generated
    character = world.Character();
    ASSERT_NE(character, nullptr);
  }

  // Counts every raise of `type` from now on.
  int* Count(CharacterEventType type) {
    // The counters live in a deque because push_back there leaves existing elements where they
    // are. The listeners keep raw pointers to them, which a growing vector would invalidate.
    counters.push_back(0);
    int* counter = &counters.back();
    world.Events().SubscribeEvent(type, [counter] { ++*counter; });
    return counter;
  }

  TestWorld world;
  PlayerCharacter* character = nullptr;
  std::deque<int> counters;
};

TEST_F(CharacterLifecycle, InitBuildsTheCharacter) {
  EXPECT_EQ(character->PlayerHealth, 3);
  ASSERT_NE(character->CharacterMovementController, nullptr);
  // The movement controller must sit on the character's own object, not on one found elsewhere in
  // the scene.
  EXPECT_EQ(character->CharacterMovementController->gameObject(), character->gameObject());
  EXPECT_EQ(character->CharacterMovementController->forwardSpeed(), GameConfig::Instance().characterForwardSpeed);
  EXPECT_EQ(character->CharacterMovementController->swipeSpeed(), GameConfig::Instance().characterSwipeSpeed);
  EXPECT_EQ(character->CharacterMovementController->childTransform(), character->transform()->Find("MainChild"));
  EXPECT_NE(character->CharacterAnimatorController, nullptr);

  // The joystick is found, drawn with its background and hidden until the result platform.
  auto* joystick = world.Get<gd::Joystick>();
  ASSERT_NE(joystick, nullptr);
  EXPECT_EQ(character->CharacterMovementController->onScreenJoystick(), joystick);
  EXPECT_TRUE(joystick->backgroundVisible);
  EXPECT_FALSE(joystick->gameObject()->activeSelf());

  // The player character: input added but off, camera found, first model shown, engine sound given.
  ASSERT_NE(character->inputController(), nullptr);
  EXPECT_FALSE(character->inputController()->active());
  EXPECT_EQ(character->cameraFollow(), world.Get<CameraFollow>());
  EXPECT_FALSE(character->GetComponent<CharacterModelController>()->toggled());
  EXPECT_EQ(world.Get<AudioManager>()->engineSound(), "car-engine");
  EXPECT_FALSE(PlayerCharacter::OnRaceCar.Empty());
}

TEST_F(CharacterLifecycle, ListenersRunInSubscriptionOrder) {
  // Adds a marker to the trace, so the lists below show at which point inside another event the
  // level is laid out again.
  world.Events().SubscribeEvent(CharacterEventType::ON_LEVEL_GENERATED,
                                [] { CallTrace::Record("ON_LEVEL_GENERATED"); });
  struct Case {
    CharacterEventType event;
    Strings listeners;
  };
  // The generator's listener regenerates the level inside ON_FINISH and ON_RESTART, before the menus run.
  const Case cases[] = {
      {CharacterEventType::ON_START,
       {"CharacterBase.OnStart", "PlayerCharacter.OnStart", "PlayerView.UpdatePlayerInfo", "MenuManager.OnStart"}},
      {CharacterEventType::ON_FINISH,
       {"CharacterBase.OnFinish", "PlayerCharacter.OnFinish", "PlayerCharacter.OnLevelFinish", "ON_LEVEL_GENERATED",
        "MenuManager.OnFinish"}},
      {CharacterEventType::ON_RESTART,
       {"CharacterBase.OnRestart", "PlayerCharacter.OnRestart", "PlayerCharacter.OnLevelRestart", "ON_LEVEL_GENERATED",
        "MenuManager.OnRestart"}},
      {CharacterEventType::ON_LEVEL_END, {"PlayerCharacter.OnLevelEnd"}},
      {CharacterEventType::ON_RACE, {"PlayerCharacter.OnRace", "MenuManager.OnRace"}},
      {CharacterEventType::ON_FINISH_SCREEN, {"MenuManager.OnFinishScreen"}},
      // The base reaction raises ON_RESTART, whose listeners all run before ON_DEATH goes on.
      {CharacterEventType::ON_DEATH,
       {"CharacterBase.OnDeath", "CharacterBase.OnRestart", "PlayerCharacter.OnRestart",
        "PlayerCharacter.OnLevelRestart", "ON_LEVEL_GENERATED", "MenuManager.OnRestart", "PlayerCharacter.OnDeath",
        "PlayerView.UpdatePlayerInfo"}},
  };
  // The rows share one world, so each event meets the state the earlier ones left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.event));
    // Restarted right before the raise, so the trace holds this event's calls together with those
    // of events raised inside it.
    CallTrace::Start();
    world.Raise(c.event);
    EXPECT_EQ(CallTrace::Calls(), c.listeners);
  }
}

TEST_F(CharacterLifecycle, StartLevelRaisesTheRunStartATenthOfASecondLater) {
  int* starts = Count(CharacterEventType::ON_START);
  world.Get<MenuManager>()->StartLevel();
  EXPECT_EQ(*starts, 0) << "never inside the call";
  // The two runs bracket the delay: 0.08 s is short of the tenth of a second and 0.12 s in all is
  // past it.
  world.RunFor(0.08);
  EXPECT_EQ(*starts, 0);
  world.RunFor(0.04);
  EXPECT_EQ(*starts, 1);
}

TEST_F(CharacterLifecycle, FinishClearsTheRetryCountAndEachRestartRaisesIt) {
  PlayerData& player = PlayerData::Instance();
  // Starts above zero, so the finish has something to clear.
  player.levelRetry = 4;
  world.Raise(CharacterEventType::ON_FINISH);
  EXPECT_EQ(player.levelRetry, 0);
  world.Raise(CharacterEventType::ON_RESTART);
  world.Raise(CharacterEventType::ON_RESTART);
  EXPECT_EQ(player.levelRetry, 2);
  world.Raise(CharacterEventType::ON_FINISH);
  EXPECT_EQ(player.levelRetry, 0);
}

TEST_F(CharacterLifecycle, HealthCheckAfterARestartDoesNothingWhileHealthIsLeft) {
  int* restarts = Count(CharacterEventType::ON_RESTART);
  world.Raise(CharacterEventType::ON_RESTART);
  // Well past the one second after which the health check comes due. A check that ignored the
  // health left would have raised a second restart by now.
  world.RunFor(3);
  EXPECT_EQ(*restarts, 1);
  EXPECT_EQ(PlayerData::Instance().levelRetry, 1);
}

TEST_F(CharacterLifecycle, HealthCheckRestartsAgainASecondLaterWhenHealthIsGone) {
  int* restarts = Count(CharacterEventType::ON_RESTART);
  // The run start has to come before the health is set to 0, because it fills the health up again.
  // It also puts the character in the run phase, which EndedPhase reports after the restart.
  world.Raise(CharacterEventType::ON_START);
  character->PlayerHealth = 0;
  world.Raise(CharacterEventType::ON_RESTART);
  EXPECT_EQ(LevelPhaseName(character->EndedPhase()), "run") << "a restart from the run begins the level again";
  EXPECT_EQ(LevelPhaseName(character->Phase()), "start screen") << "the level was laid out again inside the raise";
  world.RunFor(0.9);
  EXPECT_EQ(*restarts, 1) << "the check waits a second of game time";
  // 1.1 s after the raise the check has fired once. Its restart comes from the start screen, since
  // the first one had already laid the level out again, and this is what EndedPhase shows next.
  world.RunFor(0.2);
  EXPECT_EQ(*restarts, 2);
  EXPECT_EQ(LevelPhaseName(character->EndedPhase()), "start screen");
  // Each re-raise schedules its own check, until a run start gives the health back.
  world.Raise(CharacterEventType::ON_START);
  EXPECT_EQ(character->PlayerHealth, 3);
  // Long enough for the check scheduled by the second restart to come due. It finds a health of 3
  // and raises nothing, so the count stays at 2.
  world.RunFor(2);
  EXPECT_EQ(*restarts, 2);
}

TEST_F(CharacterLifecycle, DeathCostsOneHealthAndRestarts) {
  int* restarts = Count(CharacterEventType::ON_RESTART);
  world.Raise(CharacterEventType::ON_DEATH);
  // One less than the 3 that Init gives. The restart raised within the death does not refill the
  // health; a run start does that.
  EXPECT_EQ(character->PlayerHealth, 2);
  EXPECT_EQ(*restarts, 1);
  EXPECT_FALSE(character->inputController()->active());
}

TEST_F(CharacterLifecycle, RunStartShowsTheBalanceAndTurnsTheInputOnHalfASecondLater) {
  LevelData::Instance().AppendCurrentBalance(1250);
  world.Raise(CharacterEventType::ON_START);
  // The text is compared with the balance as stored, so the test does not depend on the amount
  // held before the 1250 was added.
  EXPECT_EQ(character->balanceText->text, "$" + std::to_string(LevelData::Instance().Balance()));
  // 0.45 s and then 0.55 s in all lie on either side of the half second, so the input is seen both
  // off and on.
  world.RunFor(0.45);
  EXPECT_FALSE(character->inputController()->active());
  world.RunFor(0.1);
  EXPECT_TRUE(character->inputController()->active());
}

TEST_F(CharacterLifecycle, FourthFailedPaymentRestartsInsteadOfPushingBack) {
  int* restarts = Count(CharacterEventType::ON_RESTART);
  // Three failures only count up. The fourth call finds the count at 3 and raises the restart in
  // place of another push.
  for (int i = 0; i < 3; ++i) character->PushBack();
  EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, 3);
  EXPECT_EQ(*restarts, 0);
  character->PushBack();
  EXPECT_EQ(*restarts, 1);
  EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, 0) << "the restart resets the level state";
}

TEST_F(CharacterLifecycle, RaceFinishHookStaysWithTheFirstCharacter) {
  auto* second = world.engine().scene().CreateObject("Second")->AddComponent<PlayerCharacter>();
  // Init on a second character is where the static race hook could be taken over or subscribed
  // twice. A takeover would leave the count below at 0, and a second subscription on the same
  // channel would make it 2.
  second->Init();
  int* finishScreens = Count(CharacterEventType::ON_FINISH_SCREEN);
  PlayerCharacter::OnRaceCar.Invoke();
  // 1.9 s and then 2.1 s in all lie on either side of the 2 s delay.
  world.RunFor(1.9);
  EXPECT_EQ(*finishScreens, 0);
  world.RunFor(0.2);
  EXPECT_EQ(*finishScreens, 1) << "the first character's channel hears the finish screen 2 s later";
}

}  // namespace
}  // namespace game
