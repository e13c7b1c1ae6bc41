// A whole run of the first shipped level, headless: the start button, a finger that swipes the runner to the right
// edge of the track (a lane with pick-ups but no gate) and holds it there to the end of the track, then the same finger
// walking the runner about the result platform with the joystick.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/runner/CharacterInputController.h"
#include "game/runner/CharacterMovementController.h"
#include "game/state/LevelData.h"
#include "platform/input/Joystick.h"
#include "platform/render/Animator.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;
using test::TestWorld;

class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.loaded);
    world.Step();
    character = world.Character();
    movement = character->CharacterMovementController;
    world.Events().SubscribeEvent(CharacterEventType::ON_LEVEL_END, [this] {
      ++levelEnds;
      endZ = Position().z;
    });
    world.Events().SubscribeEvent(CharacterEventType::ON_RESTART, [this] { ++restarts; });
  }

  gd::Vector3 Position() const { return character->transform()->position(); }
  bool IsRunning() const { return character->GetComponent<gd::Animator>()->GetBool("IsRunning"); }
  // Moves the finger to `to` and runs `seconds` with it held there.
  void HoldAt(gd::Vector2 to, double seconds) {
    finger = to;
    world.Move(finger);
    world.RunFor(seconds);
  }

  TestWorld world{test::TestWorldOptions{.playerData = R"({"tutorialCompleted":true})"}};
  PlayerCharacter* character = nullptr;
  CharacterMovementController* movement = nullptr;
  int levelEnds = 0;
  int restarts = 0;
  float endZ = 0;
  gd::Vector2 finger;  // low on the screen, clear of every button
};

TEST_F(Run, DragToTheRightEdgeRunsTheLevelToItsEndOnceThenWalksFreely) {
  ASSERT_TRUE(world.ClickButton("StartButton"));
  world.RunFor(0.7);  // the run starts 0.1 s after the button, the input 0.5 s after that
  ASSERT_TRUE(character->inputController()->active());
  EXPECT_EQ(movement->MovementType(), MovementType::LINEER);

  // The drag: quick swipes to the right across most of the screen, the last one held down. Each swipe moves the
  // runner by about two thirds of a unit, so nine reach the band's edge.
  for (int swipe = 0; swipe < 9; ++swipe) {
    if (swipe > 0) {
      world.Release(finger);
      world.Step();
    }
    finger = {140, 500};
    world.Press(finger);
    world.Step();
    ASSERT_EQ(world.engine().input().touchCount(), 1) << "the finger reaches the game, not a button";
    for (int i = 0; i < 10; ++i) HoldAt({finger.x + 90, finger.y}, TestWorld::kFrame);
  }
  EXPECT_NEAR(Position().x, CharacterMovementController::kBandLimit, 1e-4f);

  // Held still to the end of the track: the runner keeps its lane and the model comes back to facing forward.
  float lowestX = Position().x, lastZ = Position().z;
  bool alwaysForward = true;
  for (int frame = 0; frame < 60 * 60 && levelEnds == 0; ++frame) {
    world.Step();
    lowestX = std::min(lowestX, Position().x);
    alwaysForward = alwaysForward && Position().z >= lastZ;  // some frames hold no physics step
    lastZ = Position().z;
  }
  ASSERT_EQ(levelEnds, 1);
  EXPECT_NEAR(lowestX, CharacterMovementController::kBandLimit, 1e-4f) << "the lane was kept all the way";
  EXPECT_TRUE(alwaysForward) << "no gate in this lane, so never pushed back";
  EXPECT_EQ(restarts, 0);
  EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, 0);
  EXPECT_NEAR(character->transform()->Find("MainChild")->eulerAngles().y, 0, 0.01f);

  // The end of the track: walking freely, inside the result platform's area from the first moment.
  const LevelData& level = LevelData::Instance();
  EXPECT_EQ(movement->MovementType(), MovementType::FREE);
  EXPECT_TRUE(world.Get<gd::Joystick>()->gameObject()->activeSelf());
  EXPECT_GE(endZ, level.minZ);
  EXPECT_LE(endZ, level.maxZ);
  world.RunFor(1);
  EXPECT_EQ(Position().z, endZ) << "the forward run stopped";
  EXPECT_EQ(Position().x, CharacterMovementController::kBandLimit) << "a finger held at the joystick's centre";

  // The joystick centred under the finger when it came up. Up, out of the end platform's volume; back down to the
  // near limit, through that volume again; then out to the right edge and back toward the middle.
  const gd::Vector2 centre = finger;
  const float speed = movement->circularSpeed();
  HoldAt({centre.x, centre.y + 200}, 2);
  EXPECT_NEAR(Position().z, endZ + speed * 2, speed * 0.05f);
  EXPECT_TRUE(IsRunning());
  HoldAt({centre.x, centre.y - 200}, 4);
  EXPECT_FLOAT_EQ(Position().z, level.minZ);
  EXPECT_NEAR(std::fabs(character->transform()->Find("MainChild")->eulerAngles().y - 180), 0, 0.5f)
      << "the model faces the way it walked";
  HoldAt({centre.x + 200, centre.y}, 2);
  EXPECT_FLOAT_EQ(Position().x, movement->maxFreeConstraints.x);
  HoldAt({centre.x - 200, centre.y}, 1);
  const float walkedX = Position().x;
  EXPECT_NEAR(walkedX, movement->maxFreeConstraints.x - speed, speed * 0.05f);
  EXPECT_FLOAT_EQ(Position().z, level.minZ);

  // Lifting the finger stops the walk and the running animation.
  world.Release(finger);
  world.RunFor(1);
  EXPECT_EQ(Position().x, walkedX);
  EXPECT_FALSE(IsRunning());

  EXPECT_EQ(levelEnds, 1) << "walking over the end of the track again is not another end";
  EXPECT_EQ(TestWorld::Errors(), Strings{});
}

}  // namespace
}  // namespace game
