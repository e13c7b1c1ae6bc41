/*
 * Advances rigid bodies in fixed steps of 0.02 s and compares velocity and position with values
 * worked out by hand. Tests attach a body with Body, apply pushes or flags, call Step and read the
 * results back from the body and its transform.
 */
#include <cmath>

#include "PhysicsTestSupport.h"

namespace gd::test {
namespace {

using RigidBody = PhysicsTest;

// Mass is stored as given, zero included. Gravity is on unless turned off, which the force tests
// do so that only the push counts.
Rigidbody* Body(GameObject* go, float mass = 1, bool gravity = true) {
  auto* b = go->AddComponent<Rigidbody>();
  b->mass = mass;
  b->useGravity = gravity;
  return b;
}

TEST_F(RigidBody, GravityAcceleratesAndMovesTheTransform) {
  GameObject* go = engine.scene().CreateObject("Grain");
  Rigidbody* b = Body(go);
  Step();
  EXPECT_NEAR(b->velocity.y, -9.81f * 0.02f, 1e-6f);
  // The new velocity of -0.1962 already moves the body in this step, to y = -0.003924; moving
  // first would leave it at 0.
  EXPECT_NEAR(go->transform().position().y, -9.81f * 0.02f * 0.02f, 1e-7f);
  // Starts at 1 because one step has already run.
  for (int i = 1; i < 50; ++i) Step();  // one second
  EXPECT_NEAR(b->velocity.y, -9.81f, 1e-3f);
  // Velocity first, then position: the sum of 50 steps of a growing velocity.
  EXPECT_NEAR(go->transform().position().y, -9.81f * 0.02f * 0.02f * (50 * 51 / 2), 1e-3f);
  EXPECT_FLOAT_EQ(go->transform().position().x, 0);

  engine.physics().SetGravity({0, 0, 0});
  Vector3 before = go->transform().position();
  Step();
  EXPECT_NEAR(go->transform().position().y - before.y, -9.81f * 0.02f, 1e-4f) << "keeps its velocity";
}

TEST_F(RigidBody, ForceModes) {
  struct Case {
    ForceMode mode;
    Vector3 velocityAtOnce;     // right after AddForce
    Vector3 velocityAfterStep;  // after one 0.02 s step, and every step after it
  };
  // Mass 2 and a push of (0, 4, 0), no gravity.
  for (Case c :
       {Case{ForceMode::Impulse, {0, 2, 0}, {0, 2, 0}}, Case{ForceMode::VelocityChange, {0, 4, 0}, {0, 4, 0}},
        Case{ForceMode::Force, {0, 0, 0}, {0, 0.04f, 0}}, Case{ForceMode::Acceleration, {0, 0, 0}, {0, 0.08f, 0}}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    GameObject* go = engine.scene().CreateObject("Body");
    Rigidbody* b = Body(go, 2, false);
    // Impulse divides by mass, 4 / 2 = 2, and VelocityChange does not, giving 4; both act at once.
    // Force waits for the step and gives 4 / 2 * 0.02 = 0.04, Acceleration 4 * 0.02 = 0.08.
    b->AddForce({0, 4, 0}, c.mode);
    EXPECT_NEAR(b->velocity.y, c.velocityAtOnce.y, 1e-6f);
    Step();
    EXPECT_NEAR(b->velocity.y, c.velocityAfterStep.y, 1e-6f);
    EXPECT_NEAR(go->transform().position().y, c.velocityAfterStep.y * 0.02f, 1e-6f);
    // No new push here: a force that was kept would double 0.04 to 0.08.
    Step();
    EXPECT_NEAR(b->velocity.y, c.velocityAfterStep.y, 1e-6f) << "a force lasts one step";
    engine.scene().Destroy(go);
  }
}

TEST_F(RigidBody, KinematicAndInactiveBodiesStayPut) {
  GameObject* kinematic = engine.scene().CreateObject("K");
  Rigidbody* k = Body(kinematic);
  k->isKinematic = true;
  k->AddForce({0, 10, 0}, ForceMode::Impulse);
  GameObject* parked = engine.scene().CreateObject("P");
  Rigidbody* p = Body(parked);
  parked->SetActive(false);
  Step();
  EXPECT_EQ(kinematic->transform().position(), Vector3::Zero());
  EXPECT_EQ(k->velocity, Vector3::Zero());
  EXPECT_EQ(parked->transform().position(), Vector3::Zero());
  // The kinematic body is still counted, the inactive one is not.
  EXPECT_EQ(engine.physics().BodyCount(), 1u);
  parked->SetActive(true);
  Step();
  EXPECT_LT(parked->transform().position().y, 0);
  EXPECT_LT(p->velocity.y, 0);
}

TEST_F(RigidBody, ZeroMassDoesNotBlowUp) {
  GameObject* go = engine.scene().CreateObject("Body");
  Rigidbody* b = Body(go, 0, false);
  // A plain division by the zero mass would give infinity even for this tiny push.
  b->AddForce({0, 1e-9f, 0}, ForceMode::Impulse);
  EXPECT_TRUE(std::isfinite(b->velocity.y));
}

// Bodies move before the trigger pass, so a body that falls into a volume is reported in the same step.
TEST_F(RigidBody, MovesBeforeTheTriggerPass) {
  Box("Floor", {0, -1.5f, 0}, true);
  GameObject* grain = Box("Grain", {0, -0.94f, 0}, false, {0.1f, 0.1f, 0.1f});  // 0.01 above the floor
  // The push and gravity give about -5.196, so the grain drops 0.104 in one step and crosses the
  // gap. Gravity alone would move it only 0.004.
  Body(grain)->AddForce({0, -5, 0}, ForceMode::VelocityChange);
  Step();
  EXPECT_EQ(Take(), (Calls{"Floor+Grain", "Grain+Floor"}));
}

}  // namespace
}  // namespace gd::test
