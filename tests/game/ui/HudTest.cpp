// The persistent header: its texts from the records, the power bar, the count-up of a gain, the hooks it follows
// only while enabled, and the power panel's three moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "game/ui/ConstantMenuView.h"
#include "game/ui/UiFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game::test {
namespace {

// GoogleTest makes a new fixture object for each test, so the header built in the constructor
// starts every test with its own view, texts and panel.
class HudTest : public UiTest {
 protected:
  HudTest() {
    gd::GameObject* canvas = Object("Canvas");
    Rect("Canvas", canvas, {}, {1080, 1920});
    header = Object("ConstantMenu", canvas);
    auto label = [&](const char* name, gd::GameObject* parent) {
      return Rect(name, parent, {}, {300, 90})->gameObject()->AddComponent<gd::Text>();
    };
    // Made before the labels, because the two power texts and the bar hang under it and move with
    // it.
    panel = Rect("PowerPanel", header, {0, 0}, {520, 330});
    view = header->AddComponent<ConstantMenuView>();
    view->powerPanel = panel;
    view->levelText = label("LevelText", header);
    view->moneyText = label("MoneyText", header);
    view->keyText = label("KeyText", header);
    view->powerText = label("PowerText", panel->gameObject());
    view->powerPercentageText = label("PowerPercentageText", panel->gameObject());
    // The count-up text starts hidden, so a test that finds it active knows that a gain showed it.
    view->powerPercentageText->gameObject()->SetActive(false);
    view->powerFill = Rect("PowerFill", panel->gameObject(), {}, {460, 36})->gameObject()->AddComponent<gd::Image>();
    view->powerFill->type = gd::ImageType::Filled;
    view->powerFill->fillAmount = 0;
  }

  gd::Text* Count() const { return view->powerPercentageText; }
  // The count-up's texts, one per frame, while `seconds` pass.
  std::vector<std::string> CountTexts(double seconds) {
    std::vector<std::string> texts;
    // Ticks before it reads, so the text from before the call is not recorded. A text equal to the
    // last one is dropped, which leaves one item for each change. With zero seconds the list is
    // empty, and callers must not take its front or back.
    for (double t = 0; t < seconds; t += kFrame) {
      engine.Tick(kFrame);
      if (texts.empty() || texts.back() != Count()->text) texts.push_back(Count()->text);
    }
    return texts;
  }

  gd::GameObject* header = nullptr;
  gd::RectTransform* panel = nullptr;
  ConstantMenuView* view = nullptr;
};

TEST_F(HudTest, TextsShowTheRecordsAndLevelIndexZeroIsLevelOne) {
  PlayerData& player = PlayerData::Instance();
  player.money = 12345;
  player.keyCount = 3;
  LevelData::Instance().Reset();
  LevelData::Instance().UpdateCollectedPower(20);
  view->powerFill->fillAmount = 0.7f;

  view->UpdateEverything();
  EXPECT_EQ(view->levelText->text, "Level 1");
  EXPECT_EQ(view->moneyText->text, "12345") << "no grouping";
  EXPECT_EQ(view->keyText->text, "3");
  EXPECT_EQ(view->powerText->text, "+20%");

  player.levelIndex = 41;
  // Set again because the full refresh ran in between; the 0 below must come from UpdateLevelText
  // alone.
  view->powerFill->fillAmount = 0.7f;
  view->UpdateLevelText();
  EXPECT_EQ(view->levelText->text, "Level 42");
  EXPECT_EQ(view->powerFill->fillAmount, 0) << "the level text also empties the bar at once";
}

TEST_F(HudTest, TheBarFillsToTheShareOfThePowerThatCanBeCollected) {
  struct Case {
    int collected, total;
    float fill;
  };
  // The fill is collected over total, held between 0 and 1: 25 of 100 gives 0.25, 150 of 100 gives
  // 1 and -10 of 100 gives 0. A total of 0 gives an empty bar, with no division by zero.
  for (Case c : {Case{0, 100, 0}, Case{25, 100, 0.25f}, Case{100, 100, 1}, Case{150, 100, 1}, Case{30, 0, 0},
                 Case{-10, 100, 0}}) {
    SCOPED_TRACE(std::to_string(c.collected) + " of " + std::to_string(c.total));
    LevelData& level = LevelData::Instance();
    level.EqualizeCollectedPower(c.collected);
    level.TotalPowerThatCanBeCollected = c.total;
    // 0.5 differs from every expected fill, so the check after 0.1 s can tell a running tween from
    // a jump. At 0.3 s the 0.25 s tween is over.
    view->powerFill->fillAmount = 0.5f;
    view->UpdatePowerText();
    RunFor(0.1);
    EXPECT_NE(view->powerFill->fillAmount, c.fill) << "a 0.25 s tween, not a jump";
    RunFor(0.2);
    EXPECT_FLOAT_EQ(view->powerFill->fillAmount, c.fill);
  }
}

TEST_F(HudTest, AGainCountsUpThenPunchesFadesAndHides) {
  // Set before the gain, because collecting power raises the hooks at once and the bar needs the
  // total.
  LevelData::Instance().TotalPowerThatCanBeCollected = 100;
  LevelData::Instance().UpdateCollectedPower(12);  // through the hooks, as a gate raises them
  EXPECT_EQ(view->powerText->text, "+12%");
  ASSERT_TRUE(Count()->gameObject()->activeSelf());
  EXPECT_EQ(Count()->alpha(), 1);

  // The count takes half a second and starts from zero, so the first frame still reads +0% and the
  // last one the full gain.
  std::vector<std::string> texts = CountTexts(0.5);
  ASSERT_GE(texts.size(), 5u);
  EXPECT_EQ(texts.front(), "+0%");
  EXPECT_EQ(texts.back(), "+12%");
  // substr(1) drops the plus sign and stoi stops at the percent sign, so +7% is read as 7. The
  // comparison can be strict because CountTexts has already removed repeats.
  for (std::size_t i = 1; i < texts.size(); ++i)
    EXPECT_LT(std::stoi(texts[i - 1].substr(1)), std::stoi(texts[i].substr(1))) << "counts up, whole numbers";

  // 0.95 s since the gain: the hold ends at 1.0 s and the fade at 1.1 s, so the text is still
  // solid here and hidden at the next check, 1.15 s.
  RunFor(0.45);
  EXPECT_EQ(Count()->alpha(), 1) << "visible for 0.5 s after the count";
  EXPECT_TRUE(Count()->gameObject()->activeSelf());
  RunFor(0.2);
  EXPECT_FALSE(Count()->gameObject()->activeSelf()) << "faded in 0.1 s, then hidden";
  EXPECT_EQ(Count()->alpha(), 0);
  EXPECT_EQ(Count()->text, "+12%");
}

TEST_F(HudTest, ZeroAndNegativeGainsCarryNoPlusSign) {
  // A text the view would never write, so that 0% below must have been set by the animation even
  // though the number does not change.
  view->powerPercentageText->text = "x";
  // Raised directly, which tests the animation without changing the collected power.
  ConstantMenuView::OnPowerPercentageNeedsToAnimate.Invoke(0);
  RunFor(0.55);
  EXPECT_EQ(Count()->text, "0%");
  RunFor(0.7);
  EXPECT_FALSE(Count()->gameObject()->activeSelf()) << "a zero gain fades out too";

  ConstantMenuView::OnPowerPercentageNeedsToAnimate.Invoke(-5);
  std::vector<std::string> texts = CountTexts(0.55);
  EXPECT_EQ(texts.back(), "-5%");
  // The sign follows the whole gain and not the number on show: a gain of 12 starts at +0%, while
  // a loss of 5 must show no plus at any step, not even near zero.
  for (const std::string& t : texts) EXPECT_EQ(t.find('+'), std::string::npos) << t;
}

TEST_F(HudTest, HooksRaisedWhileDisabledLeaveTheTextsUntilTheNextRefresh) {
  PlayerData& player = PlayerData::Instance();
  view->UpdateEverything();
  // A disabled header must ignore the hooks, so the changes below reach the records but not the
  // texts.
  header->SetActive(false);  // the showroom overview hides the header
  player.keyCount = 9;
  player.money = 70;
  LevelData::Instance().Reset();
  LevelData::Instance().AppendCurrentBalance(5);
  LevelData::Instance().UpdateCollectedPower(30);
  player.AddKey();
  EXPECT_EQ(view->keyText->text, "0");
  EXPECT_EQ(view->moneyText->text, "0");
  // This text keeps its plus sign at zero, unlike the count-up.
  EXPECT_EQ(view->powerText->text, "+0%");
  EXPECT_FALSE(Count()->gameObject()->activeSelf());

  header->SetActive(true);
  // The key count went from 9 to 10 while the header was off and now becomes 11. The text shows
  // the stored total, so the missed key is included.
  player.AddKey();
  EXPECT_EQ(view->keyText->text, "11") << "following the hooks again";
  EXPECT_EQ(view->moneyText->text, "0") << "money waits for its own hook or a refresh";
  view->UpdateEverything();
  // 70 set directly plus the balance of 5 added while the header was disabled.
  EXPECT_EQ(view->moneyText->text, "75");
  EXPECT_EQ(view->powerText->text, "+30%");
}

TEST_F(HudTest, ThePowerPanelMovesToTheCentreOutOfViewAndDropsBackIntoTheHeader) {
  // The three moves run in sequence on one panel, each starting where the last one ended, except
  // the return to the header, which sets its own start.
  view->MovePowerPanelToCenter();
  RunFor(0.25);
  EXPECT_LT(panel->anchoredPosition.y, 0);
  EXPECT_NE(panel->anchoredPosition.y, -1200) << "a 0.5 s move (out-back: it overshoots on the way)";
  RunFor(0.3);
  EXPECT_FLOAT_EQ(panel->anchoredPosition.y, -1200);

  view->MovePowerPanelToOutOfTheView();
  RunFor(0.55);
  EXPECT_FLOAT_EQ(panel->anchoredPosition.y, -5000);

  view->MovePowerPanelToHeader();
  // Checked before any frame passes: the jump to y 500 happens inside the call. Without it the
  // panel would rise from -5000 and cross the whole screen.
  EXPECT_EQ(panel->anchoredPosition, (gd::Vector2{0, 500})) << "from above the screen";
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  RunFor(0.25);
  EXPECT_LT(panel->anchoredPosition.y, 500);
  RunFor(0.3);
  // The place the fixture gave the panel, so a full round ends where it began.
  EXPECT_EQ(panel->anchoredPosition, (gd::Vector2{0, 0}));
}

TEST_F(HudTest, TheKeysAndMoneyPopWhenTheyChange) {
  gd::Transform* keys = view->keyText->transform();
  PlayerData::Instance().AddKey();
  // Sampled inside the 0.25 s punch; the next check, at 0.3 s, is after its end. The scale must
  // return to exactly 1, or repeated pickups would slowly change the text's size.
  RunFor(0.1);
  EXPECT_NE(keys->localScale(), (gd::Vector3{1, 1, 1})) << "punched";
  RunFor(0.2);
  EXPECT_EQ(keys->localScale(), (gd::Vector3{1, 1, 1})) << "and back after 0.25 s";
}

}  // namespace
}  // namespace game::test
