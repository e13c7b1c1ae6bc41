// The race controls and the power banner in the booted game: the shipped overlay is wired, the menus bring the
// controls in with their countdown at ON_RACE and take them out with the end screen, and a chosen car runs the
// banner's sequence.
#include <gtest/gtest.h>

#include "game/base/CharacterEventType.h"
#include "game/racing/CarSelectionMenu.h"
#include "game/racing/RaceMenuView.h"
#include "game/state/LevelData.h"
#include "game/ui/MenuManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using test::TestWorld;

TEST(RaceViewsInGame, ShippedOverlayIsWiredAndFollowsTheRace) {
  TestWorld world;
  ASSERT_TRUE(world.loaded);
  world.Step();
  auto* view = world.Get<RaceMenuView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(world.Get<MenuManager>()->raceMenuView, view);
  for (const void* field :
       {static_cast<const void*>(view->shiftButton), static_cast<const void*>(view->gearUpButton),
        static_cast<const void*>(view->gearDownButton), static_cast<const void*>(view->nitrousButton),
        static_cast<const void*>(view->currentShiftText), static_cast<const void*>(view->currentSpeedText),
        static_cast<const void*>(view->buttonImage), static_cast<const void*>(view->shiftText),
        static_cast<const void*>(view->countDownText), static_cast<const void*>(view->nitrousFill),
        static_cast<const void*>(view->shiftFill), static_cast<const void*>(view->shiftFillImage)})
    EXPECT_NE(field, nullptr);
  EXPECT_FALSE(view->gameObject()->activeSelf());

  world.Raise(CharacterEventType::ON_RACE);
  EXPECT_TRUE(view->gameObject()->activeSelf());
  EXPECT_TRUE(view->countDownText->gameObject()->activeSelf());
  EXPECT_EQ(view->countDownText->text, "3");
  EXPECT_EQ(view->shiftText->text, "GET READY");
  EXPECT_FALSE(world.ClickButton("Canvas/RaceMenu/ShiftButton"));
  world.RunFor(1.5);
  EXPECT_EQ(view->countDownText->text, "2");

  // The nitrous button is bound to the view and usable during the countdown.
  EXPECT_TRUE(world.ClickButton("Canvas/RaceMenu/NitrousButton"));
  EXPECT_FALSE(view->nitrousButton->interactable);

  world.RunFor(1.6);
  EXPECT_FALSE(view->countDownText->gameObject()->activeSelf());
  EXPECT_TRUE(view->gearUpButton->interactable);

  world.Raise(CharacterEventType::ON_FINISH_SCREEN);
  EXPECT_FALSE(view->gameObject()->activeSelf());
  EXPECT_TRUE(TestWorld::Errors().empty()) << TestWorld::Errors().front();
}

TEST(RaceViewsInGame, ChosenCarRunsTheBannerSequence) {
  TestWorld world;
  ASSERT_TRUE(world.loaded);
  world.Step();
  auto* banner = world.Get<CarSelectionMenu>();
  ASSERT_NE(banner, nullptr);
  ASSERT_NE(banner->basePowerText, nullptr);
  ASSERT_NE(banner->background, nullptr);
  EXPECT_FALSE(banner->gameObject()->activeSelf());
  LevelData::Instance().UpdateCollectedPower(20);

  MenuManager::OnCarSelected.Invoke(150, 20, 1);
  EXPECT_TRUE(banner->gameObject()->activeSelf());
  world.RunFor(0.6);
  EXPECT_EQ(banner->background->sizeDelta.y, 1000);
  world.RunFor(1.0);  // 0.3 s wait, then 1 s of equalising
  EXPECT_EQ(banner->basePowerText->text, "180");
  EXPECT_EQ(banner->additionalPowerText->text, "+0%");
  EXPECT_EQ(LevelData::Instance().CollectedPower(), 0);
  EXPECT_TRUE(banner->gameObject()->activeSelf());
  world.RunFor(0.9);  // out at 2.1 s, inactive at 2.4 s
  EXPECT_FALSE(banner->gameObject()->activeSelf());
  EXPECT_EQ(banner->background->sizeDelta.y, 0);
  EXPECT_TRUE(TestWorld::Errors().empty()) << TestWorld::Errors().front();
}

}  // namespace
}  // namespace game
