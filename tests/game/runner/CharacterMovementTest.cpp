// The runner's movement on its own: a bare engine, a character root with its "MainChild" model and a joystick.
// Frames last one physics step (0.02 s), and the tests call the movement steps themselves after each frame, with
// the frame's touches, so every number below follows from the per-step formulas. Steering by a finger runs inside
// the physics step, as in the game, since that is where the finger's movement since the last step is whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "game/base/GameStatics.h"
#include "game/runner/CharacterMovementController.h"
#include "game/state/GameConfig.h"
#include "game/state/LevelData.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Joystick.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/FrameTimes.h"

namespace game {
namespace {

constexpr float kStep = 0.02f;
// A small swipe speed keeps the table's figures readable.
constexpr float kSwipeSpeed = 0.8f;

// Where the model faces, as a turn about the vertical axis in degrees, (-180, 180].
float Yaw(const gd::Transform& t) {
  gd::Vector3 f = t.forward();
  return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
}

// Runs a call at every physics step, before the step's movement of the touches is used up.
struct FixedStepCall : gd::Component {
  std::function<void()> call;
  void FixedUpdate() override {
    if (call) call();
  }
};

class Movement : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStatics();
    gd::Log::SetPrintLevel(gd::LogLevel::Silent);
    GameConfig& config = GameConfig::Instance();  // no content here: the defaults, then the shipped tuning
    config.characterSwipeSpeed = kSwipeSpeed;
    config.characterCircularSpeed = 6;
    gd::Log::Clear();

    gd::GameObject* root = engine.scene().CreateObject("Character");
    model = &engine.scene().CreateObject("MainChild", &root->transform())->transform();
    joystick = engine.scene().CreateObject("Joystick")->AddComponent<gd::Joystick>();
    movement = root->AddComponent<CharacterMovementController>();
    movement->Init(&root->transform(), 8, kSwipeSpeed, joystick);
    character = &root->transform();
    fixedStep = engine.scene().CreateObject("FixedStep")->AddComponent<FixedStepCall>();
  }
  void TearDown() override {
    ResetStatics();
    gd::Log::SetPrintLevel(gd::LogLevel::Message);
  }

  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Tick(kStep);
  }
  // A finger put down at `at`; seen from the next frame.
  void Press(gd::Vector2 at) {
    finger = at;
    engine.input().PointerDown(0, at);
    Frame();
  }
  // One physics step of steering with the finger moved by `dx` pixels during the frame.
  void SteerStep(float dx) {
    finger.x += dx;
    engine.input().PointerMove(0, finger);
    fixedStep->call = [this] { movement->MoveSide(); };
    Frame();
    fixedStep->call = nullptr;
  }
  // The finger held `offset` pixels from where the joystick centred, then `steps` steps of free walking.
  void Walk(gd::Vector2 offset, int steps) {
    engine.input().PointerMove(0, finger + offset);
    for (int i = 0; i < steps; ++i) {
      Frame();
      movement->Move();
    }
  }
  void EnterFreeArea(float minZ, float maxZ) {
    LevelData::Instance().minZ = minZ;
    LevelData::Instance().maxZ = maxZ;
    movement->ChangeMovementType(MovementType::FREE);
  }

  gd::Engine engine;
  CharacterMovementController* movement = nullptr;
  gd::Transform* character = nullptr;
  gd::Transform* model = nullptr;
  gd::Joystick* joystick = nullptr;
  FixedStepCall* fixedStep = nullptr;
  gd::Vector2 finger{540, 600};
};

// [SECTION] steering on the track

struct SteerCase {
  const char* name;
  float startX;
  float dx;       // pixels the finger moved in the frame
  float expectX;  // after one step: half way to the clamped target (dt * 25 = 0.5)
  float expectYaw;
};

// One frame and step of 0.02 s on a 1080-pixel screen at swipe speed 0.8 (runner units per half screen width of
// drag): the target moves by dx / 540 * 0.8.
const SteerCase kSteerCases[] = {
    {"FingerHeldStill", 1.0f, 0, 1.0f, 0},
    {"DragRight", 0, 54, 0.04f, 2},  // the model turns by at most 100 degrees per second
    {"DragLeft", 0.5f, -108, 0.42f, -2},
    {"RightLimit", 3.7f, 540, 3.725f, 2},
    {"LeftLimit", -3.7f, -540, -3.725f, -2},
    {"AtTheRightLimit", 3.75f, 540, 3.75f, 0},
    {"PushedOutsideTheBand", 4.5f, 0, 4.125f, -2},  // the target is clamped, so the runner comes back
};

class Steering : public Movement, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(Steering, MovesHalfWayToTheClampedTargetAndTurnsTheModel) {
  const SteerCase& c = GetParam();
  character->SetPosition({c.startX, 0, 20});
  Press(finger);
  SteerStep(c.dx);
  EXPECT_NEAR(character->position().x, c.expectX, 1e-5f);
  EXPECT_EQ(character->position().z, 20) << "steering never moves the runner along the track";
  EXPECT_NEAR(Yaw(*model), c.expectYaw, 1e-3f);
  EXPECT_TRUE(movement->isRotationChanged());
}

INSTANTIATE_TEST_SUITE_P(Movement, Steering, ::testing::ValuesIn(kSteerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Movement, SteeringReadsTheSwipeSpeedFromTheConfigurationAtEveryStep) {
  Press(finger);
  SteerStep(54);
  EXPECT_NEAR(character->position().x, 0.04f, 1e-5f);
  GameConfig::Instance().characterSwipeSpeed = 2 * kSwipeSpeed;  // e.g. a remote setting arrived
  character->SetPosition({0, 0, 0});
  SteerStep(54);
  EXPECT_NEAR(character->position().x, 0.08f, 1e-5f);
}

// The same swipe, 270 pixels to the right over 0.3 s, on screens of every rate a phone has, with the browser
// reporting the finger every frame or every second frame, and under jitter: the runner ends as far right every time.
struct SwipeCase {
  const char* name;
  gd::FrameTimes frames;
  int touchEvery;  // frames between the finger's reports
};

TEST_F(Movement, ASwipeMovesTheRunnerAsFarAtEveryFrameRateAndTouchRate) {
  fixedStep->call = [this] { movement->MoveSide(); };
  auto swipe = [&](gd::FrameTimes frames, int touchEvery, double seconds = 0.3, bool liftAtOnce = false) {
    character->SetPosition({0, 0, 0});
    finger = {540, 600};
    engine.input().PointerDown(0, finger);
    engine.Tick(frames.Next());
    const double start = engine.time().unscaledTime;
    const double kSeconds = seconds;
    constexpr float kPixels = 270;
    // The finger moves at a steady pace; each report says where it is at that moment.
    for (int frame = 1;; ++frame) {
      const double t = std::min(engine.time().unscaledTime - start, kSeconds);
      if (frame % touchEvery == 0 || t >= kSeconds) engine.input().PointerMove(0, {540 + kPixels * float(t / kSeconds), 600});
      if (t >= kSeconds && liftAtOnce) engine.input().PointerUp(0, {540 + kPixels, 600});
      engine.Tick(frames.Next());
      if (t >= kSeconds) break;
    }
    if (liftAtOnce) {
      for (int i = 0; i < 200; ++i) engine.Tick(frames.Next());
      return character->position().x;
    }
    // Held still until the runner has caught up with every step, then lifted.
    for (int i = 0; i < 200; ++i) engine.Tick(frames.Next());
    engine.input().PointerUp(0, {540 + kPixels, 600});
    engine.Tick(frames.Next());
    return character->position().x;
  };
  const float reference = swipe(gd::FrameTimes::PerSecond(50), 1);
  // Each step moves the runner half way to where the finger's movement says: 270 / 540 * 0.8 in all, halved.
  EXPECT_NEAR(reference, 0.2f, 1e-4f);
  std::printf("steering: 270 px over 0.3 s, swipe speed %.1f: runner moved (x)\n", kSwipeSpeed);
  for (const SwipeCase& c : {SwipeCase{"24 fps", gd::FrameTimes::PerSecond(24), 1},
                             SwipeCase{"30 fps", gd::FrameTimes::PerSecond(30), 1},
                             SwipeCase{"50 fps", gd::FrameTimes::PerSecond(50), 1},
                             SwipeCase{"60 fps", gd::FrameTimes::PerSecond(60), 1},
                             SwipeCase{"60 fps, touches every 2nd frame", gd::FrameTimes::PerSecond(60), 2},
                             SwipeCase{"90 fps", gd::FrameTimes::PerSecond(90), 1},
                             SwipeCase{"100 fps, touches every 2nd frame", gd::FrameTimes::PerSecond(100), 2},
                             SwipeCase{"120 fps", gd::FrameTimes::PerSecond(120), 1},
                             SwipeCase{"120 fps, touches every 2nd frame", gd::FrameTimes::PerSecond(120), 2},
                             SwipeCase{"144 fps", gd::FrameTimes::PerSecond(144), 1},
                             SwipeCase{"144 fps, touches every 2nd frame", gd::FrameTimes::PerSecond(144), 2},
                             SwipeCase{"jitter 8-50 ms", gd::FrameTimes::Jitter(0.008f, 0.05f, 1), 1},
                             SwipeCase{"jitter 8-50 ms, touches every 2nd frame",
                                       gd::FrameTimes::Jitter(0.008f, 0.05f, 2), 2}}) {
    const float moved = swipe(c.frames, c.touchEvery);
    std::printf("steering:   %-40s %.4f (%+.2f %%)\n", c.name, moved, (moved / reference - 1) * 100);
    EXPECT_NEAR(moved, reference, 0.01f * reference) << c.name;
  }
  // Lifted at the end of the movement, in whichever frame that is, often one without a physics step: a swipe and a
  // 0.1 s flick go as far as held ones.
  for (double seconds : {0.3, 0.1})
    for (const SwipeCase& c : {SwipeCase{"60 fps", gd::FrameTimes::PerSecond(60), 1},
                               SwipeCase{"120 fps", gd::FrameTimes::PerSecond(120), 1},
                               SwipeCase{"144 fps, touches every 2nd frame", gd::FrameTimes::PerSecond(144), 2},
                               SwipeCase{"jitter 8-50 ms", gd::FrameTimes::Jitter(0.008f, 0.05f, 3), 1}}) {
      const float moved = swipe(c.frames, c.touchEvery, seconds, true);
      EXPECT_NEAR(moved, reference, 0.01f * reference) << c.name << ", lifted at once after " << seconds << " s";
    }
}

TEST_F(Movement, ArrowKeysSteerOnTheTrackAndWalkInTheFreeArea) {
  character->SetPosition({0, 0, 20});
  engine.input().KeyDown(gd::Key::Right);
  for (int i = 0; i < 10; ++i) {
    Frame();
    movement->MoveSide();
  }
  const float steered = character->position().x;
  EXPECT_GT(steered, 0.0f) << "right steers right without a finger";
  engine.input().KeyUp(gd::Key::Right);
  Frame();
  movement->MoveSide();
  EXPECT_EQ(character->position().x, steered) << "and stops when the key is let go";

  EnterFreeArea(10, 30);
  engine.input().KeyDown(gd::Key::Up);
  for (int i = 0; i < 10; ++i) {
    Frame();
    movement->Move();
  }
  EXPECT_GT(character->position().z, 20.0f) << "up walks forward on the result platform";
}

TEST_F(Movement, LongDragStopsAtTheBandEdgeAndTheModelTurnsBackToForward) {
  Press(finger);
  float maxYaw = 0;
  float lastX = 0;
  for (int i = 0; i < 120; ++i) {
    SteerStep(200);
    EXPECT_GE(character->position().x, lastX) << "step " << i;
    EXPECT_LE(character->position().x, CharacterMovementController::kBandLimit);
    lastX = character->position().x;
    maxYaw = std::max(maxYaw, Yaw(*model));
  }
  EXPECT_NEAR(character->position().x, 3.75f, 1e-5f);
  EXPECT_GT(maxYaw, 10) << "the model turned toward the right while x changed";
  EXPECT_NEAR(Yaw(*model), 0, 1e-2f) << "and back toward forward once x stopped changing";
}

TEST_F(Movement, WithoutAFingerTheModelTurnsBackAtTheTurningSpeed) {
  model->SetLocalEulerAngles({0, 7, 0});
  const float expected[] = {5, 3, 1, 0, 0};
  for (float yaw : expected) {
    Frame();
    movement->ResetRotation();
    EXPECT_NEAR(Yaw(*model), yaw, 1e-3f);
  }
  EXPECT_FALSE(movement->isRotationChanged());
}

TEST_F(Movement, MoveSteersOnlyOnceTheTrackTypeIsSet) {
  Press(finger);
  finger.x += 54;
  engine.input().PointerMove(0, finger);
  fixedStep->call = [this] {
    movement->Move();
    EXPECT_EQ(character->position().x, 0) << "no movement type chosen yet";
    movement->ChangeMovementType(MovementType::LINEER);
    movement->Move();
  };
  Frame();
  EXPECT_NEAR(character->position().x, 0.04f, 1e-5f);
}

TEST_F(Movement, ForwardRunFollowsTheCurrentSpeedAndStopsWhileWalkingFreely) {
  Frame();
  movement->MoveForward();
  EXPECT_NEAR(character->position().z, 0.16f, 1e-6f);
  EnterFreeArea(0, 100);
  movement->MoveForward();
  EXPECT_NEAR(character->position().z, 0.16f, 1e-6f);
}

// [SECTION] push-back

// Starts a push-back and steps the runner forward each frame; returns the speeds seen, frame by frame. A second
// request is made before frame `secondRequestAt` when it is given.
std::vector<float> RunPushBack(gd::Engine& engine, CharacterMovementController& movement, int frames,
                               int secondRequestAt = -1) {
  std::vector<float> speeds;
  movement.PushBack();
  for (int i = 0; i < frames; ++i) {
    if (i == secondRequestAt) movement.PushBack();
    engine.Tick(kStep);
    movement.MoveForward();
    speeds.push_back(movement.currentForwardSpeed());
  }
  return speeds;
}

TEST_F(Movement, PushBackRunsBackwardsStopsAndReturnsToItsSpeedOverOneAndAHalfSeconds) {
  const float startZ = 50;
  character->SetPosition({0, 0, startZ});
  movement->PushBack();
  EXPECT_TRUE(movement->pushingBack());
  float lowest = 8, lowestZ = startZ;
  double backAt = -1, idleAt = -1;
  for (int i = 1; i <= 100; ++i) {
    Frame();
    movement->MoveForward();
    lowest = std::min(lowest, movement->currentForwardSpeed());
    lowestZ = std::min(lowestZ, character->position().z);
    if (backAt < 0 && movement->currentForwardSpeed() == 8 && i > 10) backAt = i * kStep;
    if (idleAt < 0 && !movement->pushingBack()) idleAt = i * kStep;
  }
  EXPECT_EQ(lowest, -8) << "the first tween ends exactly on the opposite speed";
  EXPECT_LT(lowestZ, startZ - 1) << "the runner travelled backwards";
  EXPECT_EQ(movement->currentForwardSpeed(), 8);
  // Each tween starts in the frame after the previous one ends, so the three take 1.5 s and a frame or two.
  EXPECT_NEAR(idleAt, 1.5, 0.061);
  EXPECT_NEAR(backAt, idleAt, 1e-9);
}

TEST_F(Movement, PushBackPassesThroughZeroAfterThreeQuartersOfASecond) {
  movement->PushBack();
  Frame(13);  // 0.26 s: the first leg is over
  EXPECT_LT(movement->currentForwardSpeed(), -7.5f);
  Frame(26);  // 0.78 s: the second leg is over
  EXPECT_NEAR(movement->currentForwardSpeed(), 0, 0.3f);
}

TEST_F(Movement, SecondPushBackDuringOneChangesNothing) {
  std::vector<float> withSecond = RunPushBack(engine, *movement, 90, 20);
  EXPECT_EQ(movement->currentForwardSpeed(), 8) << "the speed it had before the first push-back";
  EXPECT_FALSE(movement->pushingBack());
  // A fresh push-back now runs the whole timeline again, exactly as the first.
  std::vector<float> again = RunPushBack(engine, *movement, 90);
  EXPECT_EQ(withSecond, again);
}

TEST_F(Movement, ResetForwardSpeedToOriginTakesTheNormalSpeedBack) {
  movement->PushBack();
  Frame(20);
  movement->ResetForwardSpeedToOrigin();
  EXPECT_EQ(movement->currentForwardSpeed(), 8);
}

// [SECTION] free walking on the result platform

TEST_F(Movement, ChangeMovementTypeTakesTheZLimitsFromTheLevelStateAndKeepsXAndY) {
  EnterFreeArea(100, 118.5f);
  EXPECT_EQ(movement->MovementType(), MovementType::FREE);
  EXPECT_EQ(movement->minFreeConstraints, (gd::Vector3{-12.88f, 0, 100}));
  EXPECT_EQ(movement->maxFreeConstraints, (gd::Vector3{12.88f, 2, 118.5f}));
}

struct WalkCase {
  const char* name;
  gd::Vector3 start;
  gd::Vector2 offset;  // finger offset from the joystick's centre, pixels (128 = full deflection)
  int steps;
  gd::Vector3 expect;
};

// Walking speed 6: 0.12 units a step at full deflection. The area: x in [-12.88, 12.88], z in [100, 110].
const WalkCase kWalkCases[] = {
    {"RightForOneSecond", {0, 0, 105}, {128, 0}, 50, {6, 0, 105}},
    {"ForwardForHalfASecond", {0, 0, 105}, {0, 128}, 25, {0, 0, 108}},
    {"HalfDeflection", {0, 0, 105}, {64, 0}, 50, {3, 0, 105}},
    {"BeyondTheHandleRangeCountsAsFull", {0, 0, 105}, {-300, 0}, 50, {-6, 0, 105}},
    {"Diagonal", {0, 0, 105}, {128, 128}, 50, {4.2426f, 0, 109.2426f}},
    {"RightEdge", {12, 0, 105}, {128, 0}, 50, {12.88f, 0, 105}},
    {"LeftEdge", {-12, 0, 105}, {-128, 0}, 50, {-12.88f, 0, 105}},
    {"FarEdge", {0, 0, 109}, {0, 128}, 50, {0, 0, 110}},
    {"NearEdge", {0, 0, 101}, {0, -128}, 50, {0, 0, 100}},
    {"Corner", {12.5f, 1, 109.5f}, {128, 128}, 50, {12.88f, 1, 110}},  // y stays as it is
    {"StartingOutsideIsBroughtInAtTheFirstStep", {0, 0, 95}, {0, 1}, 1, {0, 0, 100}},
    {"FingerAtTheCentre", {2, 0, 104}, {0, 0}, 50, {2, 0, 104}},
};

class FreeWalk : public Movement, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(FreeWalk, StaysInsideTheArea) {
  const WalkCase& c = GetParam();
  EnterFreeArea(100, 110);
  character->SetPosition(c.start);
  Press(finger);  // the joystick centres under the finger
  Walk(c.offset, c.steps);
  gd::Vector3 p = character->position();
  EXPECT_NEAR(p.x, c.expect.x, 1e-3f);
  EXPECT_EQ(p.y, c.expect.y);
  EXPECT_NEAR(p.z, c.expect.z, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Movement, FreeWalk, ::testing::ValuesIn(kWalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Movement, WalkingTurnsTheModelTowardItsMotionAtThreeHundredSixtyDegreesASecond) {
  EnterFreeArea(100, 110);
  character->SetPosition({0, 0, 105});
  Press(finger);
  Walk({128, 0}, 1);
  EXPECT_NEAR(Yaw(*model), 7.2f, 1e-3f);
  Walk({128, 0}, 12);
  EXPECT_NEAR(Yaw(*model), 90, 1e-3f);
  Walk({0, -128}, 5);  // turning to face back: 36 more degrees
  EXPECT_NEAR(Yaw(*model), 126, 1e-2f);
}

TEST_F(Movement, WhileWalkingFreelyTheModelKeepsItsTurnWithoutAFinger) {
  EnterFreeArea(100, 110);
  model->SetLocalEulerAngles({0, 90, 0});
  Frame();
  movement->ResetRotation();
  EXPECT_NEAR(Yaw(*model), 90, 1e-3f);
  EXPECT_TRUE(movement->isRotationChanged());
}

TEST_F(Movement, HiddenJoystickReadsNoDirection) {
  EnterFreeArea(100, 110);
  character->SetPosition({0, 0, 105});
  Press(finger);
  joystick->gameObject()->SetActive(false);
  Walk({128, 0}, 10);
  EXPECT_EQ(character->position(), (gd::Vector3{0, 0, 105}));
  EXPECT_EQ(Yaw(*model), 0);
}

}  // namespace
}  // namespace game
