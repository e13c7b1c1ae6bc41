/*
 * Drives the camera through its modes and compares its position, rotation and field of view with
 * worked-out numbers. Build creates a runner and a camera object, after which a test either calls
 * one step method directly or ticks the engine so that the physics step calls it. In the basic
 * mode the camera trails the runner within a side limit, and in the bounded mode it frames two
 * cars and zooms. Both modes need a target, and SetRaceCamera clears it, so race tests that want
 * movement call SetTarget afterwards. The hooks OnCameraTick and OnFinishLineCamera are static and
 * shared by all cameras, which is why a fresh camera within one test is preceded by Clear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/base/GameCoreFixture.h"
#include "game/camera/CameraComponents.h"
#include "game/camera/CameraFollow.h"
#include "game/core/PlayerCharacter.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace game {
namespace {

constexpr float kStep = 0.02f;  // one frame of this length runs exactly one physics step

void ExpectNear(gd::Vector3 actual, gd::Vector3 expected, float tolerance, const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Holds raw pointers to scene objects. They are null until Build runs, and Clear does not reset
// them, so call Build again after Clear before using player, cam or follow.
class CameraFollowTest : public testing::GameCoreTest {
 protected:
  // The runner first, as in the main scene, then the camera object (camera, then follow).
  void Build(gd::Vector3 playerAt = {}) {
    gd::GameObject* runner = engine.scene().CreateObject("Player");
    runner->transform().SetPosition(playerAt);
    runner->AddComponent<PlayerCharacter>();
    player = &runner->transform();
    gd::GameObject* camObject = engine.scene().CreateObject("Main Camera");
    camObject->SetTag(gd::Camera::kMainCameraTag);
    cam = camObject->AddComponent<gd::Camera>();
    follow = camObject->AddComponent<CameraFollow>();
  }
  // Back to an empty scene and clean statics, for tables that need a fresh camera per case.
  void Clear() {
    // Destroying the root objects removes the runner and the old camera, so the next Build cannot
    // pick up a runner left from an earlier case.
    for (gd::GameObject* root : engine.scene().Roots()) engine.scene().Destroy(root);
    ResetStatics();
  }
  // Exactly `count` physics steps (RunFor may add a frame to make up for float rounding).
  void Steps(int count) {
    // Each tick lasts one fixed step of 0.02 s, so the tick count equals the physics step count as
    // long as the fixed step has that length.
    for (int i = 0; i < count; ++i) engine.Tick(kStep);
  }
  gd::Transform& camTransform() { return *follow->transform(); }
  gd::Vector3 camPos() { return camTransform().position(); }
  gd::Transform* MakeObject(const std::string& name, gd::Vector3 at) {
    gd::Transform* t = &engine.scene().CreateObject(name)->transform();
    t->SetPosition(at);
    return t;
  }

  gd::Transform* player = nullptr;
  gd::Camera* cam = nullptr;
  CameraFollow* follow = nullptr;
};

// [SECTION] Creation and the reset to the runner

TEST_F(CameraFollowTest, CreationPlacesTheRunViewAndMeasuresTheOffsetFromTheRunner) {
  Build({2, 1, 3});
  EXPECT_EQ(follow->camera(), cam);
  EXPECT_EQ(follow->target(), player);
  EXPECT_EQ(follow->GetCameraFollowType(), CameraFollowType::BASIC);
  EXPECT_EQ(camPos(), (gd::Vector3{0, 8, -10.5f}));
  // Camera position minus runner position: (0 - 2, 8 - 1, -10.5 - 3) = (-2, 7, -13.5). The camera
  // starts at the same place wherever the runner stands, so the offset takes up the difference.
  EXPECT_EQ(follow->offset(), (gd::Vector3{-2, 7, -13.5f}));
  EXPECT_EQ(follow->currentOffset(), follow->offset());
  EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
  EXPECT_FLOAT_EQ(follow->currentSharpness(), 5);
  EXPECT_FLOAT_EQ(follow->sideLimit(), 0);  // until the first change
  EXPECT_TRUE(CameraFollow::OnCameraTick);
  EXPECT_TRUE(CameraFollow::OnFinishLineCamera);

  engine.Tick(kStep);  // the 0.01 s turn to the run's angle
  ExpectNear(camTransform().localEulerAngles(), {25.66f, 0, 0}, 1e-3f);
}

TEST_F(CameraFollowTest, ARunnerSetInContentWinsOverTheSceneSearch) {
  Build();
  // The decoy has no PlayerCharacter, so a search by component would find the runner from Build.
  // Getting the decoy back proves that the player field is used first.
  gd::GameObject* other = engine.scene().CreateObject("Decoy");
  follow->player = other;
  follow->SetTargetAsPlayer();
  EXPECT_EQ(follow->target(), &other->transform());
}

TEST_F(CameraFollowTest, WithoutARunnerTheCameraWarnsAndStaysPut) {
  // Build is not used because it would add a runner. The follow component must cope with finding
  // none when it is created.
  gd::GameObject* camObject = engine.scene().CreateObject("Main Camera");
  camObject->AddComponent<gd::Camera>();
  follow = camObject->AddComponent<CameraFollow>();
  EXPECT_EQ(follow->target(), nullptr);
  EXPECT_TRUE(gd::Log::Contains("no player character in the scene"));
  engine.RunFor(0.2, kStep);
  EXPECT_EQ(camPos(), (gd::Vector3{0, 8, -10.5f}));
}

TEST_F(CameraFollowTest, SharpnessStaysAtFiveForHalfASecondThenEasesToTheEditorValue) {
  Build();
  // Set after creation but before the half second is over, so the later ease has a value other
  // than 5 to reach.
  follow->sharpness = 25;
  engine.RunFor(0.4, kStep);
  EXPECT_FLOAT_EQ(follow->currentSharpness(), 5);
  engine.RunFor(0.7, kStep);  // 1.1 s: half-way through the 1.2 s ease
  EXPECT_GT(follow->currentSharpness(), 5);
  EXPECT_LT(follow->currentSharpness(), 25);
  // The ease starts at 0.5 s and lasts 1.2 s, so it ends at 1.7 s. At 1.8 s the value must have
  // arrived exactly.
  engine.RunFor(0.7, kStep);  // 1.8 s
  EXPECT_FLOAT_EQ(follow->currentSharpness(), 25);
}

TEST_F(CameraFollowTest, SetTargetAsPlayerPutsEveryRaceAndShowroomChangeBack) {
  Build();
  // From here to the last RunFor the test disturbs everything the reset has to restore: offset,
  // angle, field of view, mode, target and sharpness, with a move tween still running at the end.
  follow->ChangeOffsetAndRotationAndFOV({0, 12, -3.5f}, {70, 0, 0}, 90);
  gd::Transform* carA = MakeObject("CarA", {0, 0, 50});
  gd::Transform* carB = MakeObject("CarB", {3, 0, 40});
  follow->SetRaceCamera(carA, carB, {3, 5, 20}, 200);
  follow->SetTarget(carA);
  engine.RunFor(0.5, kStep);
  // With no target the follow step leaves the camera alone, so the move tween is the one thing
  // changing its position.
  follow->SetTarget(nullptr);
  // The tween lasts 3 s and only 0.2 s pass before the reset, so it is still active then. Were it
  // left running, it would drag the camera away from the run view again.
  gd::Tween move = follow->MoveTo({5, 5, 5}, 3);
  follow->ChangeFOV(40, 0.1f);
  engine.RunFor(0.2, kStep);

  follow->SetTargetAsPlayer();
  EXPECT_FALSE(move.IsActive());  // stopped, not completed
  EXPECT_EQ(follow->GetCameraFollowType(), CameraFollowType::BASIC);
  EXPECT_EQ(follow->target(), player);
  EXPECT_EQ(camPos(), (gd::Vector3{0, 8, -10.5f}));
  EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
  EXPECT_FLOAT_EQ(follow->currentSharpness(), 5);
  EXPECT_EQ(follow->currentOffset(), follow->offset());
  engine.Tick(kStep);
  ExpectNear(camTransform().localEulerAngles(), {25.66f, 0, 0}, 1e-3f);
}

// [SECTION] Basic follow

TEST_F(CameraFollowTest, BasicFollowMovesATenthOfTheWayPerStepTowardsTheLimitedAim) {
  // Worked row: with limit 12 and the runner at x -15, the aim is x -12, and a tenth of the way
  // from 0 is -1.2. In the last row the runner's height of 4 has no effect: y goes from 8 towards
  // 12 and reaches 8.4, while z goes from -10.5 towards -3.5 and reaches -9.8.
  struct Case {
    const char* name;
    CameraFollowType limit;
    gd::Vector3 runner;
    gd::Vector3 offset;  // _currentOffset (x unused)
    gd::Vector3 expected;
  };
  // From (0, 8, -10.5): aim = (clamp(x, -limit, limit), offset.y, z + offset.z); one step goes 10 % of the way.
  const Case cases[] = {
      {"run limit 1, runner at x 3 aims at x 1", CameraFollowType::BASIC, {3, 0, 0}, {0, 8, -10.5f}, {0.1f, 8, -10.5f}},
      {"run limit, runner at x -3", CameraFollowType::BASIC, {-3, 0, 0}, {0, 8, -10.5f}, {-0.1f, 8, -10.5f}},
      {"inside the limit", CameraFollowType::BASIC, {0.5f, 0, 0}, {0, 8, -10.5f}, {0.05f, 8, -10.5f}},
      {"result limit 12", CameraFollowType::END, {-15, 0, 0}, {0, 8, -10.5f}, {-1.2f, 8, -10.5f}},
      {"runner ahead", CameraFollowType::BASIC, {0, 0, 20}, {0, 8, -10.5f}, {0, 8, -8.5f}},
      {"height is absolute, x of the offset unused",
       CameraFollowType::END,
       {0, 4, 0},
       {9, 12, -3.5f},
       {0, 8.4f, -9.8f}},
  };
  for (const Case& c : cases) {
    Clear();
    Build();
    // The side limit is 0 on a new camera, so it has to be chosen first or each aim would have x
    // 0.
    follow->ChangeCameraConstraintsOnAxisX(c.limit);
    // Skipped when the row uses the offset Build already measured, since the change would also
    // start the result view's tweens.
    if (c.offset != follow->currentOffset()) follow->ChangeOffsetAndRotationAndFOV(c.offset, {70, 0, 0}, 90);
    player->SetPosition(c.runner);
    // Called directly, without a tick, so exactly one step is measured. At sharpness 5 and a 0.02
    // s step the share is 5 * 0.02 = 0.1.
    follow->BasicFollow();
    ExpectNear(camPos(), c.expected, 1e-4f, c.name);
  }
}

TEST_F(CameraFollowTest, FollowRunsInThePhysicsStepAndClosesTheGapGeometrically) {
  Build();
  follow->ChangeCameraConstraintsOnAxisX(CameraFollowType::BASIC);
  player->SetPosition({0, 0, 10});  // aim z = -0.5, 10 away
  engine.Tick(kStep);
  EXPECT_NEAR(camPos().z, -10.5f + 1.0f, 1e-4f);
  Steps(4);  // four steps more, still at sharpness 5
  // Each step leaves nine tenths of the gap. After five steps 10 * 0.9^5 = 5.9049 is left, so z is
  // about -6.405.
  EXPECT_NEAR(camPos().z, -0.5f - 10 * std::pow(0.9f, 5.0f), 1e-3f);
  EXPECT_EQ(camPos().y, 8);
}

TEST_F(CameraFollowTest, SharpnessTwoHundredSnapsOnStepsOfAFiveHundredthOrLonger) {
  // Sharpness times step is 200 * 0.02 = 4 and 200 * 0.005 = 1. Both must land on the aim, so a
  // share above 1 may not overshoot it.
  for (float step : {0.02f, 0.005f}) {
    Clear();
    // Set before Build so that the camera lives with this step length from its creation.
    engine.time().fixedDeltaTime = step;
    Build();
    gd::Transform* carA = MakeObject("CarA", {0, 0, 0});
    gd::Transform* carB = MakeObject("CarB", {3, 0, 0});
    // Used here just to get sharpness 200. It also switches to the bounded mode and clears the
    // target, so the next three lines bring back the basic follow, with limit 12 so that x 4 is
    // not clamped.
    follow->SetRaceCamera(carA, carB, {3, 5, 20}, 200);
    follow->SetCameraFollowType(CameraFollowType::BASIC);
    follow->ChangeCameraConstraintsOnAxisX(CameraFollowType::END);
    follow->SetTarget(player);
    player->SetPosition({4, 0, 30});
    follow->BasicFollow();
    ExpectNear(camPos(), {4, 8, 19.5f}, 1e-4f, "step " + std::to_string(step));
  }
  engine.time().fixedDeltaTime = kStep;
}

TEST_F(CameraFollowTest, WithTheTargetClearedNeitherModeMovesTheCameraButTweensStillDo) {
  Build();
  player->SetPosition({0, 0, 40});
  gd::Transform* carA = MakeObject("CarA", {0, 0, 60});
  gd::Transform* carB = MakeObject("CarB", {3, 0, 50});
  for (CameraFollowType mode : {CameraFollowType::BASIC, CameraFollowType::BOUNDS}) {
    // The first pass keeps the mode Build left. The second needs real cars, so that standing still
    // can be put down to the missing target and not to missing cars.
    if (mode == CameraFollowType::BOUNDS) follow->SetRaceCamera(carA, carB, {3, 5, 20}, 200);
    follow->SetTarget(nullptr);
    // Taken after the mode change and right before the run, so it holds the values this mode must
    // leave untouched.
    gd::Vector3 before = camPos();
    float fovBefore = cam->fieldOfView;
    engine.RunFor(0.2, kStep);
    EXPECT_EQ(camPos(), before);
    EXPECT_EQ(cam->fieldOfView, fovBefore);
  }
  follow->MoveTo({1, 2, 3}, 0.2f);
  follow->RotateTo({0, 90, 0}, 0.2f);
  follow->ChangeFOV(40, 0.2f);
  // Half of the 0.2 s tweens, so x must lie strictly between its start 0 and its end 1. The next
  // run goes past the end, where the values must be exact.
  engine.RunFor(0.1, kStep);
  EXPECT_GT(camPos().x, 0);
  EXPECT_LT(camPos().x, 1);
  engine.RunFor(0.2, kStep);
  EXPECT_EQ(camPos(), (gd::Vector3{1, 2, 3}));
  ExpectNear(camTransform().eulerAngles(), {0, 90, 0}, 1e-3f);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
}

TEST_F(CameraFollowTest, TheModePicksTheStepAndAReplacedStepRunsOnlyWithATarget) {
  Build();
  int ticks = 0;
  // Replaces the static hook for the basic step. The test counts calls instead of watching
  // movement, which shows that the check for a target sits outside the hook.
  CameraFollow::OnCameraTick = [&] { ++ticks; };
  Steps(5);
  EXPECT_EQ(ticks, 5);
  follow->SetTarget(nullptr);
  Steps(5);
  EXPECT_EQ(ticks, 5);

  // END is only a limit; written as a mode it still means the bounded step.
  gd::Transform* carA = MakeObject("CarA", {0, 0, 0});
  gd::Transform* carB = MakeObject("CarB", {3, 0, 0});
  follow->SetRaceCamera(carA, carB, {3, 5, 20}, 200);
  follow->SetCameraFollowType(CameraFollowType::END);
  follow->SetTarget(carA);
  engine.Tick(kStep);
  // The cars are level, which gives a height of 3 and a shift of 10 along z. The basic step would
  // have aimed at z -10.5 from carA, so this position identifies the bounded step.
  ExpectNear(camPos(), {3, 3, 10}, 1e-4f);
}

TEST_F(CameraFollowTest, SideLimitFollowsTheConstraintChoice) {
  Build();
  const std::pair<CameraFollowType, float> steps[] = {
      {CameraFollowType::BOUNDS, 0}, {CameraFollowType::END, 12}, {CameraFollowType::BOUNDS, 12},
      {CameraFollowType::BASIC, 1},  {CameraFollowType::END, 12},
  };
  for (auto [type, expected] : steps) {
    follow->ChangeCameraConstraintsOnAxisX(type);
    EXPECT_FLOAT_EQ(follow->sideLimit(), expected) << static_cast<int>(type);
  }
}

// [SECTION] Result-platform view

TEST_F(CameraFollowTest, ResultPlatformViewTweensFromSixtyWhateverTheFieldOfViewIs) {
  Build();
  engine.Tick(kStep);
  // A value other than 60, so that the field of view seen one short tick later tells where the
  // tween began.
  cam->fieldOfView = 75;
  follow->ChangeOffsetAndRotationAndFOV({0, 12, -3.5f}, {70, 0, 0}, 90);
  EXPECT_EQ(follow->currentOffset(), (gd::Vector3{0, 12, -3.5f}));
  engine.Tick(0.01f);
  EXPECT_GT(cam->fieldOfView, 60);
  EXPECT_LT(cam->fieldOfView, 70);  // started at 60, not 75
  engine.RunFor(0.3, kStep);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 90);
  ExpectNear(camTransform().localEulerAngles(), {70, 0, 0}, 1e-3f);
  EXPECT_GT(camPos().y, 8);  // the follow is climbing to the new height
}

// [SECTION] Race framing

TEST_F(CameraFollowTest, RaceCameraTakesTheCarsAndWaitsForATarget) {
  Build();
  gd::Transform* carA = MakeObject("CarA", {0, 0, 0});
  gd::Transform* carB = MakeObject("CarB", {3, 0, 0});
  follow->SetRaceCamera(carA, carB, {3, 5, 20}, 200);
  EXPECT_EQ(follow->GetCameraFollowType(), CameraFollowType::BOUNDS);
  EXPECT_EQ(follow->target(), nullptr);
  EXPECT_FLOAT_EQ(follow->currentSharpness(), 200);
  EXPECT_EQ(follow->raceOffset(), (gd::Vector3{3, 5, 20}));
  EXPECT_EQ(follow->boundedTargets(), (std::vector<gd::Transform*>{carA, carB}));

  // One car is valid and the offset and sharpness differ from the first call. The unchanged offset
  // afterwards shows that the valid arguments are not taken over either.
  follow->SetRaceCamera(carA, nullptr, {1, 1, 1}, 1);  // refused whole
  EXPECT_TRUE(gd::Log::Contains("SetRaceCamera: no opponent's car"));
  EXPECT_EQ(follow->raceOffset(), (gd::Vector3{3, 5, 20}));
}

TEST_F(CameraFollowTest, RaceFramingShiftsAndRaisesTheCameraWithTheLead) {
  // The expected heights fit 3 + 20 * sin(d degrees), where d is the z gap divided by the distance
  // between the cars. With the player 10 ahead, d = 10 / sqrt(109) = 0.958, and 20 * sin(0.958
  // degrees) = 0.334. With the player 1 behind, d = -1 / sqrt(10) = -0.316, which gives 2.890.
  struct Case {
    const char* name;
    float playerZ;  // the opponent stands at (3, 0, 0), 3 to the side
    float shift;
    float height;
  };
  const Case cases[] = {
      {"level", 0, 10, 3},
      {"player 10 ahead: shift clamped, a third above 3", 10, 20, 3.33433f},
      {"player 1 behind: just below -1", -1, -1.03838f, 2.88962f},
      {"player 10 behind: clamped", -10, -20, 2.66567f},
  };
  Build();
  gd::Transform* car = MakeObject("PlayerCar", {});
  gd::Transform* opponent = MakeObject("OpponentCar", {3, 0, 0});
  follow->SetRaceCamera(car, opponent, {3, 5, 20}, 200);
  follow->SetTarget(car);
  for (const Case& c : cases) {
    car->SetPosition({0, 0, c.playerZ});
    // Both values are read before the step because the camera looks at the centre from where it
    // stood, not from where it lands. Read afterwards, they would give another direction. The
    // camera is shared by the rows, so this is the place the previous row left it.
    gd::Vector3 from = camPos();
    gd::Vector3 centre = follow->GetCenterPoint();
    follow->BoundedFollow();
    // Sharpness 200 over a 0.02 s step: the camera lands on the aim.
    ExpectNear(camPos(), {3, c.height, c.playerZ + c.shift}, 1e-4f, c.name);
    ExpectNear(camTransform().forward(), (centre - from).Normalized(), 1e-4f, c.name);
  }
}

TEST_F(CameraFollowTest, FramingPiecesMeasureTheCars) {
  Build();
  gd::Transform* car = MakeObject("PlayerCar", {0, 1, 10});
  gd::Transform* opponent = MakeObject("OpponentCar", {4, 0, 4});
  follow->SetRaceCamera(car, opponent, {3, 5, 20}, 200);
  gd::Bounds box = follow->CreateBounds();
  // The box takes the smaller and larger coordinate on each axis, so its corners mix the two cars:
  // z 4 and y 0 come from the opponent, x 0 from the player.
  EXPECT_EQ(box.min, (gd::Vector3{0, 0, 4}));
  EXPECT_EQ(box.max, (gd::Vector3{4, 1, 10}));
  EXPECT_EQ(follow->GetCenterPoint(), (gd::Vector3{2, 0.5f, 7}));
  // The extent of the box along z, 10 - 4.
  EXPECT_FLOAT_EQ(follow->GetGreatestDistance(), 6);
  EXPECT_EQ(follow->GetPlayerCarPoint(), (gd::Vector3{0, 1, 10}));
  // The z part of the unit direction from the opponent to the player. The difference is (-4, 1,
  // 6), whose length is sqrt(16 + 1 + 36) = sqrt(53). The sign is positive while the player is
  // ahead.
  EXPECT_NEAR(follow->GetSignedDistance(), 6 / std::sqrt(53.0f), 1e-6f);
  opponent->SetPosition({0, 0, 20});
  EXPECT_LT(follow->GetSignedDistance(), 0);
  // The number equals 100 * sin(1 degree). The height below uses the same sine: 20 * sin(1 degree)
  // = 0.3490483, taken off 3 for a negative distance.
  EXPECT_NEAR(follow->CalculateDegreeOnAxisZ(1), 1.745241f, 1e-5f);
  EXPECT_NEAR(follow->CalculateCameraHeightByBounds(-1), 3 - 0.3490483f, 1e-5f);
  opponent->SetPosition({0, 1, 10});  // on top of each other: no direction
  EXPECT_EQ(follow->GetSignedDistance(), 0);
}

TEST_F(CameraFollowTest, ZoomAimsWiderWithTheGapAndMovesAFiftiethOfTheWayPerStep) {
  struct Case {
    float gap;
    float aim;
  };
  // The aims fit 50 plus half the gap, held at 60: a gap of 10 gives 55, while 20 and 35 both give
  // 60. The row with -10 shows that the size of the gap counts, not who leads.
  const Case cases[] = {{0, 50}, {10, 55}, {20, 60}, {35, 60}, {-10, 55}};
  Build();
  gd::Transform* car = MakeObject("PlayerCar", {});
  gd::Transform* opponent = MakeObject("OpponentCar", {3, 0, 0});
  follow->SetRaceCamera(car, opponent, {3, 5, 20}, 200);
  for (const Case& c : cases) {
    car->SetPosition({0, 0, c.gap});
    // Put back for each row, since the loop below leaves the camera at the previous aim.
    cam->fieldOfView = 60;
    follow->Zoom();
    EXPECT_NEAR(cam->fieldOfView, 60 + (c.aim - 60) * 0.02f, 1e-4f) << "gap " << c.gap;
    // Each call leaves 98 % of the difference, so after 2000 calls only float rounding separates
    // the value from the aim.
    for (int i = 0; i < 2000; ++i) follow->Zoom();
    EXPECT_NEAR(cam->fieldOfView, c.aim, 1e-3f) << "gap " << c.gap;
  }
}

TEST_F(CameraFollowTest, TheRaceStepZoomsToo) {
  Build();
  gd::Transform* car = MakeObject("PlayerCar", {0, 0, 10});
  gd::Transform* opponent = MakeObject("OpponentCar", {3, 0, 0});
  follow->SetRaceCamera(car, opponent, {3, 5, 20}, 200);
  follow->SetTarget(car);
  engine.Tick(kStep);
  // One tick is one physics step and so one zoom step: a gap of 10 aims at 55, and 60 moves to
  // 59.9.
  EXPECT_NEAR(cam->fieldOfView, 60 + (55 - 60) * 0.02f, 1e-4f);
}

// [SECTION] Finish-line viewpoint

TEST_F(CameraFollowTest, FinishLineHookJumpsToTheViewpointAndFreezesThere) {
  Build();
  cam->fieldOfView = 80;
  gd::Transform* viewpoint = MakeObject("FinishCam", {12, 6, 300});
  viewpoint->SetEulerAngles({10, -40, 0});
  CameraFollow::OnFinishLineCamera(viewpoint);
  EXPECT_EQ(follow->target(), nullptr);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
  EXPECT_EQ(camPos(), (gd::Vector3{12, 6, 300}));
  // Compares the angle between the rotations, because two quaternions with opposite signs describe
  // the same rotation and rounding can change the components.
  EXPECT_LT(gd::Quaternion::Angle(camTransform().rotation(), viewpoint->rotation()), 1e-3f);
  // Moves the runner away, so a camera that still followed would leave the viewpoint during the
  // run below.
  player->SetPosition({0, 0, 50});
  engine.RunFor(0.2, kStep);
  EXPECT_EQ(camPos(), (gd::Vector3{12, 6, 300}));

  CameraFollow::OnFinishLineCamera(nullptr);
  EXPECT_TRUE(gd::Log::Contains("SetFinishLineCam: no viewpoint given"));
  EXPECT_EQ(camPos(), (gd::Vector3{12, 6, 300}));
}

TEST_F(CameraFollowTest, EnablingTheCameraTakesTheFinishLineHookBack) {
  Build();
  int others = 0;
  // Stands in for another user of the static hook. Disabling and enabling must replace it, so the
  // count stays 0 and the call reaches this camera.
  CameraFollow::OnFinishLineCamera = [&](gd::Transform*) { ++others; };
  follow->SetEnabled(false);
  follow->SetEnabled(true);
  gd::Transform* viewpoint = MakeObject("FinishCam", {1, 2, 3});
  CameraFollow::OnFinishLineCamera(viewpoint);
  EXPECT_EQ(others, 0);
  EXPECT_EQ(camPos(), (gd::Vector3{1, 2, 3}));
}

// [SECTION] Lifetime and content

TEST_F(CameraFollowTest, ADestroyedCameraLeavesHarmlessHooksAndDeferredCalls) {
  Build();
  engine.scene().Destroy(follow->gameObject());
  engine.Tick(kStep);
  // The static hooks outlive the component, so calling them after the destroy must not touch it.
  // The runner passed below is still alive, which leaves the dead camera as the thing under test.
  CameraFollow::OnCameraTick();
  CameraFollow::OnFinishLineCamera(player);
  engine.RunFor(2, kStep);  // the sharpness ease would have run at 0.5 s
  // Nothing is left to compare: reaching this line without a crash is the result.
  SUCCEED();
}

TEST_F(CameraFollowTest, ContentSetsTheFollowRateAndTheRunner) {
  gd::ComponentRegistry registry;
  RegisterCameraComponents(registry);
  ASSERT_TRUE(registry.Has("CameraFollow"));
  gd::GameObject* object = engine.scene().CreateSuspended("Main Camera");
  gd::ContentErrors errors;
  nlohmann::json fields = {{"sharpness", 7.5}};
  gd::FieldReader reader(fields, "Scenes/Main.scene.json", "$.CameraFollow", errors);
  auto* read = static_cast<CameraFollow*>(registry.Add(*object, "CameraFollow", reader));
  ASSERT_NE(read, nullptr);
  EXPECT_FLOAT_EQ(read->sharpness, 7.5f);

  nlohmann::json bad = {{"sharpness", "fast"}};
  gd::FieldReader badReader(bad, "Scenes/Main.scene.json", "$.CameraFollow", errors);
  registry.ReadFields(*read, "CameraFollow", badReader);
  // The same error list served the good read before, so a size of one also shows that the valid
  // field reported nothing.
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_NE(errors.messages[0].find("Scenes/Main.scene.json: $.CameraFollow.sharpness"), std::string::npos)
      << errors.messages[0];
  // A field of the wrong type leaves the earlier value in place instead of falling back to a
  // default.
  EXPECT_FLOAT_EQ(read->sharpness, 7.5f);
}

}  // namespace
}  // namespace game
