/*
 * Checks which camera is chosen as main, the mapping between world and screen points, drawing
 * through a backend, and tweens on cameras and renderers. Every test gets a fixture with its own
 * Engine and puts its objects in that engine's scene. The projection tests pass a screen size
 * straight to the camera, while the backend and tween tests advance time with engine.Tick and then
 * look at the state it leaves.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderTweens.h"

namespace gd {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
 protected:
  Camera* MakeCamera(const char* name, const char* tag = nullptr) {
    GameObject* go = engine.scene().CreateObject(name);
    if (tag) go->SetTag(tag);
    return go->AddComponent<Camera>();
  }
  Engine engine;
};

TEST_F(CameraTest, MainPrefersTheTaggedEnabledCameraOnAnActiveObject) {
  // Camera::main() is static, yet it starts out null here because gtest builds a new fixture, and
  // so a new engine, for each test.
  EXPECT_EQ(Camera::main(), nullptr);

  Camera* first = MakeCamera("First");
  EXPECT_EQ(Camera::main(), first);  // untagged, but the only one

  Camera* tagged = MakeCamera("Main", Camera::kMainCameraTag);
  EXPECT_EQ(Camera::main(), tagged);

  tagged->SetEnabled(false);
  EXPECT_EQ(Camera::main(), first);
  tagged->SetEnabled(true);
  tagged->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), first);

  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, WorldToScreenMapsTheViewEdgesToTheScreenEdges) {
  Camera* cam = MakeCamera("Cam");
  cam->fieldOfView = 90;  // tan(45) = 1: at depth 10 the view is 20 high and, at aspect 2, 40 wide
  const Vector2 screen{200, 100};
  struct Case {
    Vector3 world, expected;
  } cases[] = {
      {{0, 0, 10}, {100, 50, 10}},    // centre
      {{20, 0, 10}, {200, 50, 10}},   // right edge
      {{-20, -10, 10}, {0, 0, 10}},   // bottom-left corner
      {{0, 10, 10}, {100, 100, 10}},  // top edge
      {{0, 0, -5}, {100, 50, -5}},    // behind: negative depth
  };
  for (const Case& c : cases) ExpectNear(cam->WorldToScreenPoint(c.world, screen), c.expected);
}

TEST_F(CameraTest, ProjectionFollowsTheCameraPose) {
  Camera* cam = MakeCamera("Cam");
  cam->transform()->SetPosition({3, 2, 0});
  cam->transform()->SetEulerAngles({0, 90, 0});  // looking along +x
  // The point lies 5 units from the camera along its view direction (8 - 3), so it lands at the
  // screen centre with depth 5.
  ExpectNear(cam->WorldToScreenPoint({8, 2, 0}, {100, 100}), {50, 50, 5});

  Ray ray = cam->ScreenPointToRay({50, 50}, {100, 100});
  ExpectNear(ray.direction, {1, 0, 0});
  // Rays start on the near plane, not at the camera position.
  ExpectNear(ray.origin, {3 + cam->nearClip, 2, 0});
}

TEST_F(CameraTest, ScreenToWorldInvertsWorldToScreen) {
  Camera* cam = MakeCamera("Cam");
  cam->fieldOfView = 60;
  cam->transform()->SetPosition({0, 8, -10.5f});
  cam->transform()->SetEulerAngles({25.66f, 10, 0});
  const Vector2 screen{1080, 1920};
  for (Vector3 p : {Vector3{0, 0, 0}, Vector3{2, -1, 15}, Vector3{-4, 3, 30}}) {
    Vector3 s = cam->WorldToScreenPoint(p, screen);
    ExpectNear(cam->ScreenToWorldPoint({s.x, s.y}, s.z, screen), p);
    // and the ray through that pixel passes through the point
    Ray ray = cam->ScreenPointToRay({s.x, s.y}, screen);
    // This is a distance only while ray.direction has unit length. It counts from ray.origin on
    // the near plane, so s.z can't stand in for it.
    float along = Vector3::Dot(p - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), p);
  }
}

TEST_F(CameraTest, BackendDrawsThroughTheMainCameraEachFrame) {
  NullRenderBackend backend;
  UseRenderBackend(engine, &backend);
  engine.scene().CreateObject("Box")->AddComponent<MeshRenderer>();
  engine.scene().CreateObject("Hidden")->AddComponent<MeshRenderer>()->SetEnabled(false);

  // Clearing the log makes the count below cover just these two ticks, which must give one warning
  // between them, not one per frame.
  Log::Clear();
  engine.Tick(0.02f);
  engine.Tick(0.02f);
  EXPECT_EQ(backend.frames(), 0u);  // no camera yet
  EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);

  Camera* cam = MakeCamera("Main", Camera::kMainCameraTag);
  engine.Tick(0.02f);
  EXPECT_EQ(backend.frames(), 1u);
  EXPECT_EQ(backend.lastCamera(), cam);
  EXPECT_EQ(backend.lastRendererCount(), 1);

  // The engine is a fixture member and outlives this local backend, so the backend is detached
  // before the test ends. The frame count staying at 1 shows that the next tick no longer reaches
  // it.
  UseRenderBackend(engine, nullptr);
  engine.Tick(0.02f);
  EXPECT_EQ(backend.frames(), 1u);
}

TEST_F(CameraTest, FieldOfViewAndTintTweensReachTheirEnds) {
  Camera* cam = MakeCamera("Cam");
  auto* sprite = engine.scene().CreateObject("Ring")->AddComponent<MeshRenderer>();
  Tweens::FieldOfView(cam, 90, 0.25f);
  Tweens::RendererColor(sprite, Color::Red(), 0.5f);
  Tweens::RendererAlpha(sprite, 0.5f, 0.5f);  // started later, so it decides the alpha
  engine.Tick(0.25f);
  EXPECT_EQ(cam->fieldOfView, 90);
  engine.Tick(0.25f);
  EXPECT_EQ(sprite->color, (Color{1, 0, 0, 0.5f}));
}

}  // namespace
}  // namespace gd
