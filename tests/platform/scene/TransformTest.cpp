#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

namespace gd {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Quaternion, EulerRoundTrip) {
  const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 90, 0}, {45, 270, 0}, {350, 10, 5}, {0, 0, 180}};
  for (Vector3 e : cases) {
    Quaternion q = Quaternion::Euler(e);
    // Rotations are compared, not angles, because different Euler triples can describe the same
    // rotation, such as 350 and -10 degrees.
    Quaternion back = Quaternion::Euler(q.EulerAngles());
    EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
  }
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
  ExpectNear(Quaternion::Euler(-90, 0, 0) * Vector3::Forward(), Vector3::Up());
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
}

TEST(Quaternion, LookRotationAndRotateTowards) {
  Quaternion q = Quaternion::LookRotation({1, 0, 1});
  ExpectNear(q * Vector3::Forward(), Vector3{1, 0, 1}.Normalized());
  // Equal x and z give a yaw of 45 degrees. The input is not of unit length, so LookRotation must
  // cope with that.
  EXPECT_NEAR(q.EulerAngles().y, 45.0f, 1e-3f);
  // The target is 90 degrees away and the limit is 30, so the result stops at a yaw of 30.
  Quaternion step = Quaternion::RotateTowards(Quaternion::Identity(), Quaternion::Euler(0, 90, 0), 30);
  EXPECT_NEAR(step.EulerAngles().y, 30.0f, 1e-3f);
  // Never overshoots.
  Quaternion done = Quaternion::RotateTowards(Quaternion::Identity(), Quaternion::Euler(0, 20, 0), 30);
  EXPECT_NEAR(done.EulerAngles().y, 20.0f, 1e-3f);
}

TEST(Transform, WorldAndLocalThroughParents) {
  Engine e;
  GameObject* p = e.scene().CreateObject("P");
  p->transform().SetLocalPosition({10, 0, 0});
  p->transform().SetLocalEulerAngles({0, 90, 0});
  p->transform().SetLocalScale({2, 2, 2});
  GameObject* c = e.scene().CreateObject("C", &p->transform());
  c->transform().SetLocalPosition({0, 0, 1});
  // The child's local z of 1 is scaled to 2, turned to +x by the parent's yaw and added to 10,
  // giving 12.
  ExpectNear(c->transform().position(), {12, 0, 0});
  ExpectNear(c->transform().lossyScale(), {2, 2, 2});
  ExpectNear(c->transform().forward(), Vector3::Right());
  c->transform().SetPosition({10, 0, -4});
  // World offset (0, 0, -4) lies along the parent's own +x, and dividing by the scale of 2 leaves
  // (2, 0, 0).
  ExpectNear(c->transform().localPosition(), {2, 0, 0});
  ExpectNear(p->transform().InverseTransformPoint(p->transform().TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST(Transform, SetParentKeepsWorldPoseOrLocal) {
  Engine e;
  GameObject* p = e.scene().CreateObject("P");
  p->transform().SetLocalPosition({5, 1, 0});
  p->transform().SetLocalEulerAngles({0, 180, 0});
  p->transform().SetLocalScale({2, 1, 1});
  GameObject* c = e.scene().CreateObject("C");
  c->transform().SetLocalPosition({1, 2, 3});
  // By default the world pose is kept, so the local values are recomputed to cancel the parent's
  // offset, half turn and scale.
  c->transform().SetParent(&p->transform());
  ExpectNear(c->transform().position(), {1, 2, 3});
  EXPECT_LT(Quaternion::Angle(c->transform().rotation(), Quaternion::Identity()), 0.01f);
  ExpectNear(c->transform().lossyScale(), {1, 1, 1});
  GameObject* d = e.scene().CreateObject("D");
  d->transform().SetLocalPosition({1, 0, 0});
  d->transform().SetParent(&p->transform(), false);
  ExpectNear(d->transform().localPosition(), {1, 0, 0});
  // With false the local values stay. Local x of 1 is scaled to 2, turned to -2 by the half turn
  // and added to (5, 1, 0), giving (3, 1, 0).
  ExpectNear(d->transform().position(), {3, 1, 0});
}

TEST(Transform, TranslateAlongOwnAxesAndRejectCycles) {
  Engine e;
  GameObject* a = e.scene().CreateObject("A");
  a->transform().SetLocalEulerAngles({0, 90, 0});
  // Without a space argument the move follows the object's own axes, and its forward points along
  // world +x here.
  a->transform().Translate({0, 0, 2});
  ExpectNear(a->transform().position(), {2, 0, 0});
  a->transform().Translate({0, 0, 2}, Space::World);
  ExpectNear(a->transform().position(), {2, 0, 2});
  GameObject* b = e.scene().CreateObject("B", &a->transform());
  // Since b is a child of a, this would close a loop. The call is refused and both parent links
  // stay as they were.
  a->transform().SetParent(&b->transform());
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_EQ(b->transform().parent(), &a->transform());
}

}  // namespace
}  // namespace gd
