/*
 * Drives a Joystick with queued pointer events and whole engine ticks, then reads its two axes. A
 * queued event reaches the stick only when a tick runs, so the tests alternate between Input calls
 * and Tick before checking anything. Expected values are the finger's offset from the centre
 * divided by the handle range that Fixture sets.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/input/Joystick.h"

namespace gd {
namespace {

struct Fixture {
  Engine e;
  // Members initialise in declaration order: in needs e, and stick needs object, so keep this
  // order.
  Input& in = e.input();
  GameObject* object = e.scene().CreateObject("Joystick");
  Joystick* stick = object->AddComponent<Joystick>();
  Fixture() { stick->handleRange = 100; }
};

void ExpectValues(const Joystick& j, float h, float v) {
  EXPECT_NEAR(j.Horizontal(), h, 1e-5f);
  EXPECT_NEAR(j.Vertical(), v, 1e-5f);
}

TEST(Joystick, CentresWhereTheFingerLandsAndClampsToTheRange) {
  Fixture f;
  f.in.PointerDown(0, {500, 500});
  f.e.Tick(0.02f);
  EXPECT_TRUE(f.stick->pressed());
  EXPECT_EQ(f.stick->center(), (Vector2{500, 500}));
  ExpectValues(*f.stick, 0, 0);

  struct Case {
    Vector2 finger;
    float h, v;
  };
  // Positions are absolute and the finger stays down between rows. For {800, 800} the offset (300,
  // 300) is about 424 long and is cut to 100, leaving 70.711 on each axis.
  const Case cases[] = {
      {{550, 500}, 0.5f, 0},             // half the range to the right
      {{500, 420}, 0, -0.8f},            // down is negative
      {{500, 800}, 0, 1},                // beyond the range: clamped
      {{800, 800}, 0.70711f, 0.70711f},  // clamped as a circle, not a square
      {{500, 500}, 0, 0},
  };
  for (const Case& c : cases) {
    f.in.PointerMove(0, c.finger);
    f.e.Tick(0.02f);
    ExpectValues(*f.stick, c.h, c.v);
  }
  // Lifted 100 right of the centre, which would read 1 if an ended touch still drove the stick.
  f.in.PointerUp(0, {600, 500});
  f.e.Tick(0.02f);
  ExpectValues(*f.stick, 0, 0);
  EXPECT_FALSE(f.stick->pressed());

  // The next press centres afresh.
  f.in.PointerDown(0, {100, 100});
  f.e.Tick(0.02f);
  f.in.PointerMove(0, {75, 100});
  f.e.Tick(0.02f);
  ExpectValues(*f.stick, -0.25f, 0);
}

TEST(Joystick, HiddenReadsZeroAndRecentresWhenShownAgain) {
  Fixture f;
  f.in.PointerDown(0, {500, 500});
  f.e.Tick(0.02f);
  f.in.PointerMove(0, {560, 500});
  f.e.Tick(0.02f);
  ExpectValues(*f.stick, 0.6f, 0);

  f.object->SetActive(false);
  // No tick has run since SetActive, so hiding alone must zero the values.
  ExpectValues(*f.stick, 0, 0);
  f.in.PointerMove(0, {600, 500});
  f.e.Tick(0.02f);
  ExpectValues(*f.stick, 0, 0);

  // Shown while the finger is still down: centred where the finger is now, not where it first landed.
  f.object->SetActive(true);
  f.e.Tick(0.02f);
  ExpectValues(*f.stick, 0, 0);
  EXPECT_EQ(f.stick->center(), (Vector2{600, 500}));
  f.in.PointerMove(0, {600, 550});
  f.e.Tick(0.02f);
  ExpectValues(*f.stick, 0, 0.5f);
}

TEST(Joystick, FollowsTheFirstTouchTheUiLeft) {
  Fixture f;
  UiInputHooks hooks;
  // The UI takes finger 0, so its move of 300 to the right must not show; finger 1 moves 50 down,
  // giving -0.5.
  hooks.pointer = [](const Touch& t) { return t.fingerId == 0; };
  f.in.SetUiHooks(hooks);
  f.in.PointerDown(0, {100, 100});
  f.in.PointerDown(1, {500, 500});
  f.e.Tick(0.02f);
  f.in.PointerMove(0, {400, 100});
  f.in.PointerMove(1, {500, 450});
  f.e.Tick(0.02f);
  ExpectValues(*f.stick, 0, -0.5f);
}

TEST(Joystick, ValuesAreCurrentInTheSameFramesFixedStep) {
  struct Walker : Component {
    Joystick* stick = nullptr;
    // Outside the stick's range, so a FixedUpdate that never ran cannot pass.
    float lastH = -9;
    void FixedUpdate() override { lastH = stick->Horizontal(); }
  };
  Fixture f;
  auto* walker = f.e.scene().CreateObject("W")->AddComponent<Walker>();
  walker->stick = f.stick;
  f.e.Tick(0.02f);
  f.in.PointerDown(0, {500, 500});
  f.e.Tick(0.02f);
  f.in.PointerMove(0, {530, 500});
  f.e.Tick(0.02f);
  EXPECT_NEAR(walker->lastH, 0.3f, 1e-5f);
}

TEST(Joystick, DeadZoneReadsZero) {
  Fixture f;
  f.stick->deadZone = 0.2f;
  f.in.PointerDown(0, {500, 500});
  f.e.Tick(0.02f);
  f.in.PointerMove(0, {515, 500});
  f.e.Tick(0.02f);
  ExpectValues(*f.stick, 0, 0);
  // Past the zone the value is reported whole: 25 / 100 reads 0.25, not rescaled from the zone's
  // edge.
  f.in.PointerMove(0, {525, 500});
  f.e.Tick(0.02f);
  ExpectValues(*f.stick, 0.25f, 0);
}

}  // namespace
}  // namespace gd
