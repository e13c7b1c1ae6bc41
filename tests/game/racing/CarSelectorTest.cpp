/*
 * Walks a character into and out of one selection ring and checks the countdown, the growing fill,
 * the key payment and the reported choice. Enter already runs the first frame, Step runs further
 * ones of 0.25 s, and Leave ends the visit, so the 5 s countdown takes Enter plus 19 steps. Keys
 * and price are set before Enter, because the ring weighs them on entry. The keys and the
 * car-selected flag live in shared singletons, while chosen collects the reported choices.
 */
#include <gtest/gtest.h>

#include "RingFixture.h"
#include "game/base/CharacterEventType.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TweenManager.h"

namespace game::racing_test {
namespace {

TEST_F(RingTest, FillGrowsForTheTriggerDurationThenPaysAndChooses) {
  PlayerData::Instance().keyCount = 5;
  ring->requiredKeyCount = 3;
  // 0.44 a second times a 0.25 s frame gives the 0.11 checked after Enter.
  EXPECT_FLOAT_EQ(ring->FillSizeIncreaseAmount(), 0.44f) << "2.2 over 5 s";
  EXPECT_EQ(FillSize(), (gd::Vector2{0, 0})) << "the fill starts empty";

  Enter();  // frame 1 of the countdown
  ASSERT_TRUE(ring->IsCounting());
  EXPECT_FLOAT_EQ(ring->CurrentInterval(), 4.75f);
  EXPECT_FLOAT_EQ(FillSize().x, 0.11f);
  Step(18);  // 19 frames: 4.75 s
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(PlayerData::Instance().keyCount, 5);

  Step();  // the 20th frame: 5 s
  EXPECT_EQ(chosen, std::vector<int>{2});
  EXPECT_EQ(PlayerData::Instance().keyCount, 2);
  EXPECT_FALSE(ring->IsCounting());
  EXPECT_NEAR(FillSize().x, 2.2f, 1e-5f) << "drawn full in the frame the choice completes";
  // The check above allows error both ways; this one forbids drawing the fill past its full size.
  EXPECT_LE(FillSize().x, 2.2f);
  Step(4);
  EXPECT_EQ(chosen.size(), 1u) << "the countdown stopped";
}

TEST_F(RingTest, RingRisesOnEntryAndFallsOnExit) {
  Enter();
  Step(4);
  EXPECT_NEAR(ring->selectionRing->transform().localPosition().y, 0.5f, 1e-5f);
  Leave();
  Step(4);
  EXPECT_NEAR(ring->selectionRing->transform().localPosition().y, 0.01f, 1e-5f);
}

TEST_F(RingTest, LeavingDrainsTheFillAndReEntryRestartsTheCountdown) {
  Enter();
  Step(11);  // 3 s in the ring
  EXPECT_FLOAT_EQ(ring->CurrentInterval(), 2.0f);
  Leave();
  EXPECT_FALSE(ring->IsCounting());
  EXPECT_TRUE(TestLogged("Exited in Ring"));
  Step();  // the 0.2 s drain is over: the width shrinks to 0 while the height stays full
  EXPECT_EQ(FillSize(), (gd::Vector2{0, 2.2f}));
  EXPECT_EQ(ring->CurrentFillSize(), 0);

  Enter();
  EXPECT_FLOAT_EQ(ring->CurrentInterval(), 4.75f) << "a fresh 5 s, less the entry frame";
  // Had the first visit's 3 s been kept, the choice would have come after 8 frames in the ring
  // instead of 20.
  Step(19);
  EXPECT_EQ(chosen, std::vector<int>{2});
}

TEST_F(RingTest, TooFewKeysShakesAndAlertsAndPaysNothing) {
  PlayerData::Instance().keyCount = 2;
  ring->requiredKeyCount = 3;
  Enter();
  EXPECT_EQ(alert->lastAlert, "NOT ENOUGH KEYS");
  EXPECT_EQ(alert->lastDetail, "THIS CAR NEEDS 3, YOU HAVE 2");
  EXPECT_EQ(alert->alertCount, 1);
  EXPECT_TRUE(engine.tweens().IsTweening(ring->mainSprite->transform())) << "the main sprite shakes";
  EXPECT_FALSE(ring->IsCounting());
  // 30 frames are 7.5 s, longer than the countdown, so a late payment or choice would show.
  Step(30);
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(PlayerData::Instance().keyCount, 2);
  EXPECT_TRUE(collider->enabled()) << "the ring stays open";
}

// Exactly the price, and a free car with no keys: both are chosen; the free one pays nothing.
TEST_F(RingTest, ExactPriceAndFreeCarsCanBeChosen) {
  struct Case {
    int keys, price, keysAfter;
  };
  for (Case c : {Case{3, 3, 0}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.price);
    chosen.clear();
    PlayerData::Instance().keyCount = c.keys;
    ring->requiredKeyCount = c.price;
    Enter();
    Step(19);
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_EQ(PlayerData::Instance().keyCount, c.keysAfter);
    // Ends the visit so that the next case's Enter is a new entry.
    Leave();
  }
  EXPECT_TRUE(TestLogged("cannot be less than 1")) << "SubtractKey(0) warns and changes nothing";
}

TEST_F(RingTest, NothingHappensOnceACarIsChosen) {
  LevelData::Instance().IsCarSelected = true;
  Enter();
  Step(25);
  EXPECT_FALSE(ring->IsCounting());
  EXPECT_TRUE(chosen.empty());
  Leave();
  // This exit is silent too, unlike the one that cuts a countdown short.
  EXPECT_FALSE(TestLogged("Exited in"));
}

TEST_F(RingTest, HooksCloseAndOpenEveryEnabledRing) {
  CarSelector::OnCarSelected.Invoke();
  EXPECT_FLOAT_EQ(ring->mainSprite->color.a, 0.25f);
  EXPECT_FALSE(collider->enabled());
  Enter();
  EXPECT_FALSE(ring->IsCounting()) << "a closed ring is no trigger";

  CarSelector::OnRestarted.Invoke();
  EXPECT_EQ(ring->mainSprite->color, (gd::Color{1, 1, 1, 1}));
  EXPECT_TRUE(collider->enabled());
  EXPECT_EQ(FillSize(), (gd::Vector2{0, 0}));

  // A disabled ring no longer listens.
  ring->SetEnabled(false);
  // The same hook closed the ring above, so a collider that stays enabled shows that disabling the
  // ring removed its listener.
  CarSelector::OnCarSelected.Invoke();
  EXPECT_TRUE(collider->enabled());
}

}  // namespace
}  // namespace game::racing_test
