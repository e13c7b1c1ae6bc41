/*
 * Drives a hand-built end screen through its result items, its money burst and its cover
 * transition, and reads the outcome from object state and the log. Each test calls Build and then
 * In, because the icon pool does not exist until the screen is first shown. The burst is tested
 * alone through ApplyMoneyCollectEffect and again as the opening step of CoverScreen, whose last
 * step hides the screen. Time moves only through RunFor, so the delays in a test add up from the
 * call that started the effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state/LevelData.h"
#include "game/ui/EndMenuView.h"
#include "game/ui/UiFixture.h"
#include "game/ui/UiPoints.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"

namespace game::test {
namespace {

// Build is called by the tests and not by the set-up, so a test can still change the view's fields
// between Build and the first In, as the missing-parts test does.
class EndMenuViewTest : public UiTest {
 protected:
  // The screen as the main scene lays it out: items and a claim button under the view, the icons' parent, the
  // spawn and target points and the cover beside it. The view's object starts hidden, as in the scene.
  void Build() {
    gd::GameObject* canvas = Object("Canvas");
    Rect("Canvas", canvas, {}, {1080, 1920});
    screen = Object("EndMenu", canvas);
    success = {Rect("SuccessTitle", screen, {0, 400}, {900, 160}), Rect("ClaimLabel", screen, {}, {10, 10})};
    failed = {Rect("FailedTitle", screen, {0, 400}, {900, 160}), Rect("RetryLabel", screen, {}, {10, 10})};
    claim = Rect("ClaimButton", screen, {0, -500}, {560, 170})->gameObject()->AddComponent<gd::Button>();
    spawn = Rect("MoneySpawn", screen, {0, -500}, {10, 10})->gameObject();
    target = Rect("MoneyPanel", canvas, {360, 870}, {300, 90})->gameObject();
    icons = Rect("MoneyEffects", canvas, {}, {1080, 1920})->gameObject();
    // Zero size at y 400 is the cover's resting state. The transition has to bring it back to
    // exactly this, or the next one would start from the wrong place.
    cover = Rect("Cover", canvas, {0, 400}, {0, 0});
    cover->gameObject()->SetActive(false);
    // The screen is hidden before the view is added, so the view makes no icons until In shows it.
    // By then all the fields assigned below are set; the pool needs the template path, the parent
    // and the spawn point.
    screen->SetActive(false);
    view = screen->AddComponent<EndMenuView>();
    view->cover = cover;
    view->claimButtons = {claim};
    view->moneyTemplatePath = "UI/MoneyIcon";
    view->parentObject = icons;
    view->spawnPoint = spawn;
    view->targetPoint = target;
    view->spreadingPower = 250;
    view->successItems = success;
    view->failedItems = failed;
  }
  // A snapshot of the active icons in pool order. The pointers stay valid after an icon lands and
  // is hidden, so a test can keep the list and check flying[0] after its arrival.
  std::vector<gd::GameObject*> Flying() const {
    std::vector<gd::GameObject*> out;
    for (gd::GameObject* icon : view->moneyIcons())
      if (icon->activeSelf()) out.push_back(icon);
    return out;
  }
  // Compares each item's own active flag, not whether its parents are active too. An empty list
  // passes for either value.
  static bool Shown(const std::vector<gd::RectTransform*>& items, bool shown) {
    for (gd::RectTransform* item : items)
      if (item->gameObject()->activeSelf() != shown) return false;
    return true;
  }

  gd::GameObject* screen = nullptr;
  gd::GameObject* spawn = nullptr;
  gd::GameObject* target = nullptr;
  gd::GameObject* icons = nullptr;
  gd::RectTransform* cover = nullptr;
  gd::Button* claim = nullptr;
  std::vector<gd::RectTransform*> success, failed;
  EndMenuView* view = nullptr;
};

TEST_F(EndMenuViewTest, InShowsTheItemsOfTheResultAndMakesTheClaimButtonsTakeTaps) {
  Build();
  // Won, lost and won again covers the switch in both directions, so items left over from the
  // previous result would be caught.
  for (bool won : {true, false, true}) {
    SCOPED_TRACE(won ? "won" : "lost");
    LevelData::Instance().IsLevelCompleted = won;
    // Turned off first, so that finding it on after In proves that In did it.
    claim->interactable = false;
    view->In();
    EXPECT_TRUE(view->shown());
    EXPECT_TRUE(Shown(success, won));
    EXPECT_TRUE(Shown(failed, !won));
    EXPECT_TRUE(claim->interactable);
    view->MakeButtonsUninteractable();
    EXPECT_FALSE(claim->interactable);
    view->Out();
    EXPECT_FALSE(view->shown());
  }
}

TEST_F(EndMenuViewTest, ThePoolIsMadeAtCreationUnderTheParentHiddenAtTheSpawnPoint) {
  Build();
  EXPECT_EQ(view->MoneyIconCount(), 0u);  // the screen has not been shown yet
  view->In();
  // 30 icons are made up front, and all are idle until a burst takes some.
  ASSERT_EQ(view->MoneyIconCount(), 30u);
  EXPECT_EQ(view->IdleMoneyIcons(), 30u);
  for (gd::GameObject* icon : view->moneyIcons()) {
    EXPECT_EQ(icon->transform().parent(), &icons->transform());
    EXPECT_FALSE(icon->activeSelf());
    EXPECT_EQ(PointOf(*icon), PointOf(*spawn));
  }
}

TEST_F(EndMenuViewTest, AnEmptyBurstOnlyWritesItsLine) {
  Build();
  view->In();
  // Zero and a negative amount must both take no icon from the pool, yet still write the log line.
  for (int amount : {0, -4}) {
    // Cleared on each pass, so the line found below comes from this call and not from the one
    // before.
    gd::Log::Clear();
    view->ApplyMoneyCollectEffect(amount);
    EXPECT_TRUE(gd::Log::Contains("Playing Money Collect Effect"));
    EXPECT_TRUE(Flying().empty());
    EXPECT_EQ(view->IdleMoneyIcons(), 30u);
  }
}

TEST_F(EndMenuViewTest, ABurstSpraysOutAndEachIconArrivesBesideTheCounterOnItsOwnSchedule) {
  Build();
  view->In();
  view->ApplyMoneyCollectEffect(20);
  // Taken before any time passes: the burst activates its 20 icons within the call, which leaves
  // 10 of 30 idle.
  std::vector<gd::GameObject*> flying = Flying();
  ASSERT_EQ(flying.size(), 20u);
  EXPECT_EQ(view->IdleMoneyIcons(), 10u);
  gd::Vector3 aim = PointOf(*target);

  // Sampled before the first landing at 0.35 s. The limit of 250.5 is the spreading power of 250
  // plus half a pixel for rounding.
  RunFor(0.25);  // the spray: every icon within spreadingPower of the spawn point
  for (gd::GameObject* icon : flying) EXPECT_LE(gd::Vector3::Distance(PointOf(*icon), PointOf(*spawn)), 250.5f);

  // Icon k lands at 0.35 + 0.05 k s; 50 px left of the target.
  RunFor(0.12);
  // 0.37 s in: icon 0 landed at 0.35 s, icon 1 is due at 0.40 s.
  EXPECT_FALSE(flying[0]->activeSelf());
  EXPECT_NEAR(PointOf(*flying[0]).x, aim.x - 50, 0.01f);
  EXPECT_NEAR(PointOf(*flying[0]).y, aim.y, 0.01f);
  EXPECT_TRUE(flying[1]->activeSelf());
  // 1.27 s in: the last icon, k = 19, lands at 0.35 + 0.95 = 1.30 s, so it is still flying here
  // and gone at 1.33 s.
  RunFor(0.90);
  EXPECT_TRUE(flying[19]->activeSelf());
  RunFor(0.06);
  EXPECT_TRUE(Flying().empty());
  EXPECT_EQ(view->IdleMoneyIcons(), 30u);
}

TEST_F(EndMenuViewTest, ABurstLargerThanTheIdleIconsMakesTheMissingOnesAndKeepsThem) {
  Build();
  view->In();
  view->ApplyMoneyCollectEffect(20);
  // The second burst uses the 10 idle icons and makes 15 more, so the pool grows from 30 to 45 and
  // stays at that size after all have landed.
  view->ApplyMoneyCollectEffect(25);  // only 10 idle
  EXPECT_EQ(Flying().size(), 45u);
  EXPECT_EQ(view->MoneyIconCount(), 45u);
  EXPECT_EQ(view->IdleMoneyIcons(), 0u);
  RunFor(2);
  EXPECT_TRUE(Flying().empty());
  EXPECT_EQ(view->IdleMoneyIcons(), 45u);
  EXPECT_TRUE(gd::Log::Count(gd::LogLevel::Error) == 0);
}

TEST_F(EndMenuViewTest, CoverScreenBurstsNowThenGrowsShrinksAndSlidesAndHidesTheScreenOnlyAtTheEnd) {
  Build();
  view->In();
  view->CoverScreen({3000, 3000}, 1);
  // The burst of 20 starts inside the call, while the cover stays hidden for about two seconds
  // more.
  EXPECT_EQ(Flying().size(), 20u);
  EXPECT_TRUE(gd::Log::Contains("Playing Money Collect Effect"));

  RunFor(1.95);
  EXPECT_FALSE(cover->gameObject()->activeSelf());
  RunFor(0.56);  // 2.51 s: grown
  EXPECT_TRUE(cover->gameObject()->activeSelf());
  // The slack of 60, 2 percent of 3000, means the sample need not fall exactly on the peak.
  EXPECT_NEAR(cover->sizeDelta.x, 3000, 60);
  EXPECT_NEAR(cover->sizeDelta.y, 3000, 60);
  EXPECT_LT(cover->anchoredPosition.y, 0);  // sliding down from 2.1 s
  EXPECT_TRUE(view->shown());

  RunFor(0.45);  // 2.96 s: shrinking, still on screen
  EXPECT_TRUE(view->shown());
  EXPECT_LT(cover->sizeDelta.x, 1000);
  RunFor(0.07);  // 3.03 s: done
  EXPECT_FALSE(view->shown());
  EXPECT_FALSE(cover->gameObject()->activeSelf());
  EXPECT_EQ(cover->sizeDelta, (gd::Vector2{0, 0}));
  // The screen is hidden and the cover's size is zero first; the return to y 400 is only expected
  // a moment later.
  RunFor(0.05);
  EXPECT_FLOAT_EQ(cover->anchoredPosition.y, 400);  // ready for the next time
  EXPECT_EQ(view->IdleMoneyIcons(), 30u);
}

TEST_F(EndMenuViewTest, MissingPartsAreNamedAndTheTransitionStillEnds) {
  Build();
  // Both parts are broken before In, because In is what makes the pool from the template path.
  view->cover = nullptr;
  view->moneyTemplatePath = "UI/NoSuchIcon";
  view->In();
  view->CoverScreen({3000, 3000}, 1);
  EXPECT_TRUE(Flying().empty());
  // With no cover to grow and shrink the screen is hidden by 2.1 s, not at about 3 s. It must
  // still be hidden, or the player would be stuck on it.
  RunFor(2.1);
  EXPECT_FALSE(view->shown());
  bool named = false;
  for (const gd::LogLine& line : gd::Log::Lines())
    if (line.level == gd::LogLevel::Error && line.text.find("UI/NoSuchIcon") != std::string::npos) named = true;
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace game::test
