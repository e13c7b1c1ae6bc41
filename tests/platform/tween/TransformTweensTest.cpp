/*
 * Checks the Tweens helpers that animate a Transform: moves, rotations, scales, punches, shakes
 * and jumps. Each test builds its own World, starts tweens on its transform, then drives time by
 * hand through the engine and reads the transform between ticks. Step sizes are mostly powers of
 * two, so elapsed time adds up without rounding and end values can be compared exactly. The punch
 * and shake-position tests use finer frames instead and loop until the tweens are done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/core/Random.h"
#include "platform/tween/TransformTweens.h"

namespace gd {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Members initialise in declaration order, so the engine must come first: the objects are created
// in its scene, and t refers into object. The parent's offset of 10 keeps local and world x apart,
// so mixing up the two spaces gives a wrong number.
struct World {
  Engine engine;
  GameObject* parent = engine.scene().CreateObject("Parent");
  GameObject* object = engine.scene().CreateObject("Object", &parent->transform());
  Transform& t = object->transform();
  World() { parent->transform().SetLocalPosition({10, 0, 0}); }
};

TEST(TransformTweens, MovesAndScalesEndExactly) {
  World w;
  Transform& t = w.t;
  t.SetLocalPosition({1, 2, 3});
  Tweens::LocalMoveX(t, 5, 0.5f);
  // MoveZ works in world space, LocalMoveX in local space. The parent has no z offset, so world z
  // -4 is also local z -4, and both moves can run together because each leaves the other's axis
  // alone.
  Tweens::MoveZ(t, -4, 0.5f);
  Tweens::Scale(t, 3, 0.5f).SetEase(Ease::OutBack);
  w.engine.Tick(0.25f);
  EXPECT_EQ(t.localPosition().y, 2.0f) << "one-axis tweens leave the other axes alone";
  w.engine.Tick(0.25f);
  EXPECT_EQ(t.localPosition(), (Vector3{5, 2, -4}));
  EXPECT_EQ(t.localScale(), (Vector3{3, 3, 3}));
  Tweens::Move(t, {0, 0, 0}, 0.25f);
  w.engine.Tick(0.25f);
  ExpectNear(t.position(), {0, 0, 0});
  // World x 0 under a parent at x = 10 is local x -10.
  ExpectNear(t.localPosition(), {-10, 0, 0});
  EXPECT_FALSE(w.engine.tweens().IsTweening(&t));
}

TEST(TransformTweens, ShortestRotationVersusFullAngle) {
  World w;
  Transform& t = w.t;
  GameObject* other = w.engine.scene().CreateObject("Other");
  Transform& u = other->transform();
  // 0 -> 270 about y: the shortest way is 90 degrees backwards; the full angle turns three quarters forward.
  Tweens::LocalRotate(t, {0, 270, 0}, 1, Tweens::RotateMode::Shortest).SetEase(Ease::Linear);
  Tweens::Rotate(u, {0, 270, 0}, 1, Tweens::RotateMode::FullAngle).SetEase(Ease::Linear);
  w.engine.RunFor(0.5, 0.25f);
  // Halfway from 0 to -90 is -45, which reads back as 315; the full-angle tween is halfway to 270,
  // at 135.
  EXPECT_NEAR(t.localEulerAngles().y, 315.0f, 1e-2f);
  EXPECT_NEAR(u.eulerAngles().y, 135.0f, 1e-2f);
  w.engine.RunFor(0.5, 0.25f);
  // Both end at 270 although they turned opposite ways, so only the halfway readings tell the
  // modes apart.
  EXPECT_NEAR(t.localEulerAngles().y, 270.0f, 1e-2f);
  EXPECT_NEAR(u.eulerAngles().y, 270.0f, 1e-2f);

  // A whole turn: the full-angle tween goes round, the shortest one stays put.
  t.SetLocalRotation(Quaternion::Identity());
  u.SetRotation(Quaternion::Identity());
  // No mode is passed here, so this also pins the default to the shortest way.
  Tweens::LocalRotate(t, {0, 360, 0}, 1).SetEase(Ease::Linear);
  Tweens::LocalRotate(u, {0, 360, 0}, 1, Tweens::RotateMode::FullAngle).SetEase(Ease::Linear);
  w.engine.RunFor(0.5, 0.25f);
  EXPECT_LT(Quaternion::Angle(t.localRotation(), Quaternion::Identity()), 1e-2f);
  EXPECT_NEAR(u.localEulerAngles().y, 180.0f, 1e-2f);
}

TEST(TransformTweens, PunchSwingsOutAndReturnsToTheStart) {
  struct Case {
    Vector3 punch;
    float duration;
    int vibrato;
    float elasticity;
  };
  const Case cases[] = {{{0.5f, 0.5f, 0.5f}, 0.25f, 1, 1}, {{1, 0, 2}, 1.0f, 10, 0.5f}, {{0, 3, 0}, 0.6f, 4, 0}};
  for (const Case& c : cases) {
    World w;
    Transform& t = w.t;
    t.SetLocalScale({2, 1, 1});
    t.SetLocalPosition({1, 1, 1});
    t.SetLocalEulerAngles({0, 20, 0});
    Tweens::PunchScale(t, c.punch, c.duration, c.vibrato, c.elasticity);
    Tweens::PunchPosition(t, c.punch, c.duration, c.vibrato, c.elasticity);
    Tweens::PunchRotation(t, c.punch * 10, c.duration, c.vibrato, c.elasticity);
    float widest = 0, furthest = 0;
    // The cap of 200 frames is about 1.67 s, beyond the longest case of 1 s, so the loop ends even
    // if a tween never does.
    for (int i = 0; i < 200 && w.engine.tweens().IsTweening(&t); ++i) {
      w.engine.Tick(1.0f / 120);
      Vector3 d = t.localScale() - Vector3{2, 1, 1};
      // Projecting onto the punch direction counts outward swings only, since a swing back gives a
      // negative value; furthest takes the length in whatever direction.
      widest = std::max(widest, Vector3::Dot(d, c.punch.Normalized()));
      furthest = std::max(furthest, (t.localPosition() - Vector3{1, 1, 1}).Magnitude());
    }
    // Frames of 1/120 s can miss the exact peak, hence the 5% margin: for {1, 0, 2} the length is
    // about 2.236 and the margin about 0.112.
    EXPECT_NEAR(widest, c.punch.Magnitude(), 0.05f * c.punch.Magnitude()) << "swings out by the punch";
    EXPECT_LE(furthest, c.punch.Magnitude() + 1e-4f);
    EXPECT_EQ(t.localScale(), (Vector3{2, 1, 1}));
    EXPECT_EQ(t.localPosition(), (Vector3{1, 1, 1}));
    EXPECT_LT(Quaternion::Angle(t.localRotation(), Quaternion::Euler(0, 20, 0)), 1e-3f);
  }
}

TEST(TransformTweens, ShakeStaysWithinStrengthAndReturnsToTheStart) {
  auto shake = [](std::uint64_t seed, Vector3 strength, bool fadeOut) {
    // Seeding before each run makes the random path repeatable, which the comparison of two runs
    // at the end relies on.
    Random::InitState(seed);
    World w;
    Transform& t = w.t;
    t.SetLocalPosition({0, 5, 0});
    Tweens::ShakePosition(t, 0.5f, strength, 10, 90, fadeOut);
    std::vector<Vector3> path;
    for (int i = 0; i < 100 && w.engine.tweens().IsTweening(&t); ++i) {
      w.engine.Tick(1.0f / 60);
      path.push_back(t.localPosition() - Vector3{0, 5, 0});
    }
    EXPECT_EQ(t.localPosition(), (Vector3{0, 5, 0}));
    return path;
  };
  // The zero y strength in the second case demands that y holds still: its bound is just the 1e-5
  // slack.
  const Vector3 strengths[] = {{0.5f, 0.5f, 0.5f}, {2, 0, 0.25f}};
  for (Vector3 s : strengths) {
    for (bool fadeOut : {true, false}) {
      std::vector<Vector3> path = shake(7, s, fadeOut);
      float moved = 0;
      for (Vector3 d : path) {
        EXPECT_LE(std::fabs(d.x), s.x + 1e-5f);
        EXPECT_LE(std::fabs(d.y), s.y + 1e-5f);
        EXPECT_LE(std::fabs(d.z), s.z + 1e-5f);
        moved = std::max(moved, d.Magnitude());
      }
      // Staying within the bounds by not moving must not pass: for {0.5, 0.5, 0.5} some frame has
      // to be more than about 0.26 away.
      EXPECT_GT(moved, 0.3f * s.Magnitude()) << "it does shake";
    }
  }
  EXPECT_EQ(shake(3, {1, 1, 1}, true), shake(3, {1, 1, 1}, true)) << "the same seed shakes the same way";
}

TEST(TransformTweens, ShakeRotationAndScaleComeBack) {
  World w;
  Transform& t = w.t;
  t.SetLocalScale({1, 2, 1});
  Tweens::ShakeRotation(w.t, 0.5f, 30);
  Tweens::ShakeScale(w.t, 0.5f, 0.2f);
  w.engine.Tick(0.1f);
  EXPECT_GT(Quaternion::Angle(t.localRotation(), Quaternion::Identity()), 0.5f);
  // Brings the total to 0.6 s, past the 0.5 s both shakes last.
  w.engine.RunFor(0.5);
  EXPECT_EQ(t.localRotation(), Quaternion::Identity());
  EXPECT_EQ(t.localScale(), (Vector3{1, 2, 1}));
}

TEST(TransformTweens, JumpPeaksAtThePowerAndLandsExactly) {
  World w;
  Transform& t = w.t;
  t.SetPosition({0, 1, 0});
  const Vector3 end{4, 1, 2.5f};
  Tweens::Jump(t, end, 2, 1, 1).SetEase(Ease::Linear);
  w.engine.RunFor(0.5, 0.125f);
  // Half the way is x = 2 and z = 1.25, and the arc adds the full power of 2 to the ground height
  // of 1, giving y = 3.
  ExpectNear(t.position(), {2, 3, 1.25f});
  w.engine.RunFor(0.5, 0.125f);
  EXPECT_EQ(t.position(), end);

  // Two hops: on the ground halfway, at the top a quarter in.
  t.SetPosition({0, 0, 0});
  Tweens::Jump(t, {0, 0, 8}, 1.5f, 2, 1).SetEase(Ease::Linear);
  w.engine.RunFor(0.25, 0.125f);
  EXPECT_NEAR(t.position().y, 1.5f, 1e-4f);
  w.engine.RunFor(0.25, 0.125f);
  EXPECT_NEAR(t.position().y, 0.0f, 1e-4f);
  w.engine.RunFor(0.5, 0.125f);
  EXPECT_EQ(t.position(), (Vector3{0, 0, 8}));
}

TEST(TransformTweens, TweenOnADestroyedObjectStops) {
  World w;
  bool called = false;
  Tween move = Tweens::LocalMove(w.t, {5, 5, 5}, 1).OnComplete([&] { called = true; }).OnKill([&] { called = true; });
  Sequence s = w.engine.tweens().NewSequence().Append(Tweens::Scale(w.t, 2, 1));
  w.engine.Tick(0.25f);
  w.engine.scene().Destroy(w.parent);  // the object goes with its parent
  w.engine.Tick(0.25f);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(called) << "a forgotten tween runs no callbacks";
  EXPECT_TRUE(s.IsActive()) << "the sequence goes on without the forgotten tween";
  w.engine.RunFor(1.0, 0.25f);  // would write to a freed transform if it were still running
  // 1.5 s have passed, longer than the 1 s scale, so the sequence has ended as well.
  EXPECT_EQ(w.engine.tweens().ActiveCount(), 0u);
}

}  // namespace
}  // namespace gd
