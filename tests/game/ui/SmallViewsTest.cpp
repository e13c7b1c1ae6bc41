// The small views: the splash's progress and hide, the start screen's in and out and character toggle, the alert's
// slide, the tutorial box, the developer overlays and the memory readout's units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "game/core/PlayerCharacter.h"
#include "game/state/PlayerData.h"
#include "game/ui/AlertMenuView.h"
#include "game/ui/PlayerView.h"
#include "game/ui/SpeedometerTest.h"
#include "game/ui/SplashView.h"
#include "game/ui/StartMenuView.h"
#include "game/ui/TechStatsView.h"
#include "game/ui/TutorialView.h"
#include "game/ui/UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace game::test {
namespace {

// [SECTION] splash

class SplashTest : public UiTest {
 protected:
  // The bar starts at 0.6 so that the 0 read in the first test must come from the view. Adding the
  // component to an inactive object holds its Awake back until fillImage is set.
  SplashTest() {
    gd::GameObject* splash = Object("SplashView");
    fill = Object("BarFill", splash)->AddComponent<gd::Image>();
    fill->type = gd::ImageType::Filled;
    fill->fillAmount = 0.6f;
    splash->SetActive(false);  // so the view's Awake sees its bar
    view = splash->AddComponent<SplashView>();
    view->fillImage = fill;
    splash->SetActive(true);
    view->Activate();
  }
  gd::Image* fill = nullptr;
  SplashView* view = nullptr;
};

// The ease is 1 - cos(t / 3 * pi / 2), so halfway, at 1.5 s, the bar stands at about 0.29. The
// later checks fall on either side of two deadlines, the full bar at 3 s and the hide at 3.5 s.
TEST_F(SplashTest, AFullReportFillsInThreeSecondsAndHidesHalfASecondLater) {
  EXPECT_EQ(fill->fillAmount, 0) << "empty when shown";
  EXPECT_TRUE(view->IsActive());
  SplashView::OnLoadStatusChanged.Invoke(100);
  RunFor(1.5);
  EXPECT_GT(fill->fillAmount, 0);
  EXPECT_LT(fill->fillAmount, 0.5f) << "ease in-sine: slow at first";
  RunFor(1.55);
  EXPECT_FLOAT_EQ(fill->fillAmount, 1);
  EXPECT_TRUE(view->IsActive());
  RunFor(0.4);
  EXPECT_TRUE(view->gameObject()->activeSelf());
  RunFor(0.15);
  EXPECT_FALSE(view->IsActive());
  EXPECT_FALSE(view->gameObject()->activeSelf());
  EXPECT_EQ(fill->fillAmount, 0);

  SplashView::OnLoadStatusChanged.Invoke(40);  // a later load reports to the hidden splash: nothing listens
  RunFor(1.5);
  EXPECT_EQ(fill->fillAmount, 0);
}

TEST_F(SplashTest, A99ReportLeavesItUpAndANewerReportReplacesTheOlder) {
  view->Progress(99);
  RunFor(3.5);
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.99f);
  EXPECT_TRUE(view->IsActive());

  view->Progress(100);
  RunFor(0.3);
  view->Progress(40);  // stops the full one: its completion never comes
  RunFor(1.25);
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.4f);
  // This ends 4.55 s after the 100 report, past the moment its hide was due, so a completion left
  // alive would show up here as an inactive view.
  RunFor(3);
  EXPECT_TRUE(view->IsActive());
}

// [SECTION] start screen

class StartMenuTest : public UiTest {
 protected:
  // The screen is off while the view is added, so its pointers are in place before it wakes. The
  // toggle starts off without notifying, so the on state in the toggle test can only come from the
  // record.
  StartMenuTest() {
    gd::GameObject* canvas = Object("Canvas");
    Rect("Canvas", canvas, {}, {1080, 1920});
    screen = Object("StartMenu", canvas);
    gd::RectTransform* button = Rect("StartButton", screen, {0, 420}, {560, 170});
    startImage = button->gameObject()->AddComponent<gd::Image>();
    startButton = button->gameObject()->AddComponent<gd::Button>();
    guide = Rect("SlideGuide", screen, {0, 240}, {700, 90});
    group = Rect("ButtonGroupRight", screen, {-25, 0}, {200, 420});
    toggle =
        Rect("CharacterToggle", group->gameObject(), {0, -310}, {180, 180})->gameObject()->AddComponent<gd::Toggle>();
    toggle->SetIsOnWithoutNotify(false);
    screen->SetActive(false);
    view = screen->AddComponent<StartMenuView>();
    view->startButton = startImage;
    view->startButtonTransform = button;
    view->slideGuideTransform = guide;
    view->characterToggleButton = toggle;
    view->buttonGroupRight = group;
  }
  // Change the record before calling this, since Start reads it during the tick; Out and In need
  // the resting place taken here.
  void Show() {
    screen->SetActive(true);
    engine.Tick(kFrame);  // Start: the hint's resting place and the toggle's saved state
  }

  gd::GameObject* screen = nullptr;
  gd::Image* startImage = nullptr;
  gd::Button* startButton = nullptr;
  gd::RectTransform* guide = nullptr;
  gd::RectTransform* group = nullptr;
  gd::Toggle* toggle = nullptr;
  StartMenuView* view = nullptr;
};

// Out cuts the button off before a frame has passed, while the guide and the group slide away and
// arrive within 0.55 s.
TEST_F(StartMenuTest, OutSendsTheWidgetsAwayAndInBringsThemBack) {
  Show();
  view->Out();
  EXPECT_FALSE(startButton->IsInteractable());
  EXPECT_FALSE(startImage->gameObject()->activeSelf());
  RunFor(0.55);
  EXPECT_FLOAT_EQ(guide->anchoredPosition.y, -300);
  EXPECT_FLOAT_EQ(guide->anchoredPosition.x, 0);
  EXPECT_FLOAT_EQ(group->anchoredPosition.x, 600);

  view->In();
  EXPECT_TRUE(startButton->IsInteractable());
  RunFor(0.25);
  EXPECT_NE(group->anchoredPosition.x, -25) << "on its way, not there at once";
  RunFor(0.3);
  EXPECT_EQ(guide->anchoredPosition, (gd::Vector2{0, 240})) << "back at its resting place";
  EXPECT_FLOAT_EQ(group->anchoredPosition.x, -25);
}

TEST_F(StartMenuTest, TheToggleStartsFromTheRecordAndAFlipIsSavedAndSwitchesTheModel) {
  PlayerData::Instance().isCharacterChanged = true;
  int switches = 0;
  PlayerCharacter::OnCharacterChanged.Add([&] { ++switches; });
  Show();
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(switches, 0) << "reading the saved choice is not a new choice";

  // One click takes the toggle from on to off with three effects: the record in memory changes,
  // the event fires once and the record reaches the store. Searching for a single field leaves the
  // others free to change.
  toggle->Click();
  EXPECT_FALSE(PlayerData::Instance().isCharacterChanged);
  EXPECT_EQ(switches, 1);
  EXPECT_NE(store.GetString(PlayerData::PLAYER_PREFS_KEY).find("\"isCharacterChanged\":false"), std::string::npos)
      << "saved";
}

// [SECTION] alert

TEST_F(UiTest, AnAlertSlidesFadesInAndOutAndResetsAtThreeQuartersOfItsDuration) {
  gd::GameObject* canvas = Object("Canvas");
  Rect("Canvas", canvas, {}, {1080, 1920});
  gd::GameObject* host = Object("AlertMenu", canvas);
  auto* view = host->AddComponent<AlertMenuView>();
  ASSERT_EQ(AlertMenuView::Instance(), view);
  Object("Another")->AddComponent<AlertMenuView>();
  EXPECT_EQ(AlertMenuView::Instance(), view) << "the first one keeps it";
  view->alertRect = Rect("AlertRect", host, {30, 7}, {900, 120});
  view->alertText =
      Rect("AlertText", view->alertRect->gameObject(), {}, {900, 120})->gameObject()->AddComponent<gd::Text>();
  view->alertText->gameObject()->SetActive(false);
  // With a total of 2 s the stages fall on round times: fade in for a quarter (0.5 s), hold until
  // half (1 s), fade out until three quarters (1.5 s). The slide from -100 to 250 fills the first
  // half, so the label starts to fade as it arrives.
  view->startYPos = -100;
  view->endYPos = 250;
  view->totalDuration = 2;

  view->plate = Rect("Plate", view->alertRect->gameObject(), {}, {900, 120})->gameObject()->AddComponent<gd::Image>();
  view->plate->gameObject()->SetActive(false);
  view->detailText =
      Rect("DetailText", view->alertRect->gameObject(), {}, {900, 60})->gameObject()->AddComponent<gd::Text>();

  view->AlertPlayer("NOT ENOUGH KEYS", "THIS CAR NEEDS 3, YOU HAVE 1");
  gd::Text* label = view->alertText;
  EXPECT_EQ(label->text, "NOT ENOUGH KEYS");
  EXPECT_EQ(view->detailText->text, "THIS CAR NEEDS 3, YOU HAVE 1");
  EXPECT_TRUE(view->plate->gameObject()->activeSelf());
  EXPECT_EQ(view->plate->alpha(), 0);
  EXPECT_TRUE(label->gameObject()->activeSelf());
  EXPECT_EQ(label->alpha(), 0);
  EXPECT_EQ(view->alertRect->anchoredPosition, (gd::Vector2{30, -100})) << "x kept";
  RunFor(0.25);
  EXPECT_GT(label->alpha(), 0.2f) << "fading in";
  EXPECT_LT(label->alpha(), 0.95f);
  // 0.52 s in all, just past the fade-in. The plate ends at its own plateAlpha, while both texts
  // go to 1.
  RunFor(0.27);
  EXPECT_FLOAT_EQ(label->alpha(), 1) << "fully visible from 0.5 s";
  EXPECT_FLOAT_EQ(view->detailText->alpha(), 1);
  EXPECT_FLOAT_EQ(view->plate->alpha(), view->plateAlpha) << "a solid plate behind the label";
  RunFor(0.4);
  EXPECT_FLOAT_EQ(label->alpha(), 1) << "until 1 s";
  RunFor(0.12);
  EXPECT_FLOAT_EQ(view->alertRect->anchoredPosition.y, 250) << "the slide takes 1 s";
  EXPECT_LT(label->alpha(), 1) << "the fade-out starts at 1 s";
  RunFor(0.2);
  EXPECT_GT(label->alpha(), 0.05f) << "fading out";
  EXPECT_LT(label->alpha(), 0.8f);
  RunFor(0.25);
  EXPECT_FALSE(label->gameObject()->activeSelf()) << "reset at 1.5 s";
  EXPECT_FALSE(view->plate->gameObject()->activeSelf());
  EXPECT_EQ(label->alpha(), 0);
  EXPECT_EQ(view->alertRect->anchoredPosition, (gd::Vector2{30, -100}));
}

// [SECTION] tutorial box

TEST_F(UiTest, TheTutorialBoxShowsItsTextAndHidesOrRevealsItsButton) {
  gd::GameObject* box = Object("TutorialView");
  auto* view = box->AddComponent<TutorialView>();
  view->_tutorialText = Object("TutorialText", box)->AddComponent<gd::Text>();
  view->okButton = Object("OkButton", box)->AddComponent<gd::Button>();

  // HideButton and RevealButton switch visibility and interactability together, so a shown button
  // that refuses clicks needs ChangeButtonInteractable.
  view->HideButton();
  EXPECT_FALSE(view->buttonShown());
  EXPECT_FALSE(view->buttonInteractable());
  view->RevealButton();
  EXPECT_TRUE(view->buttonShown());
  EXPECT_TRUE(view->buttonInteractable());
  view->ChangeButtonInteractable(false);
  EXPECT_TRUE(view->buttonShown()) << "only the interactability changes";
  EXPECT_FALSE(view->buttonInteractable());
  view->SetText("hello");
  EXPECT_EQ(view->text(), "hello");
  view->Deactivate();
  EXPECT_FALSE(box->activeSelf());
  view->Activate();
  EXPECT_TRUE(view->shown());
}

// [SECTION] developer overlays

TEST_F(UiTest, TheSpeedometerNeedleSweepsToTheTopAndThenSwingsNearIt) {
  gd::GameObject* dial = Object("Speedometer");
  gd::GameObject* needle = Object("Needle", dial);
  auto* meter = dial->AddComponent<SpeedometerTest>();
  ASSERT_EQ(meter->needle(), &needle->transform());
  engine.Tick(kFrame);
  engine.Tick(kFrame);
  // Two frames of 0.01 s at 30 a second give 0.6, hence the limit of 0.61; the needle then stands
  // at 110 - 0.6 = 109.4 degrees.
  ASSERT_GT(meter->speed(), 0);
  EXPECT_LE(meter->speed(), 0.61f) << "30 a second";
  EXPECT_NEAR(needle->transform().localEulerAngles().z, 110 - meter->speed(), 0.01f) << "110 at rest";

  // The top of 220 takes 220 / 30 = 7.33 s, so this stops just about there and the check allows a
  // little less.
  RunFor(7.3);
  EXPECT_GT(meter->speed(), 215) << "the top after about 7.3 s";
  // Two seconds of frames show both ends of the swing: a speed of 218 puts the needle at 110 - 218
  // = -108 degrees and 220 puts it at -110.
  float lowest = 1000, highest = -1000;
  for (int i = 0; i < 200; ++i) {
    engine.Tick(kFrame);
    float z = needle->transform().localEulerAngles().z;
    // An angle of -110 may be read back as 250; folding it keeps lowest and highest on one scale.
    if (z > 180) z -= 360;
    lowest = std::min(lowest, z);
    highest = std::max(highest, z);
    ASSERT_LE(meter->speed(), 220);
    ASSERT_GE(meter->speed(), 218);
  }
  EXPECT_NEAR(lowest, -110, 0.35f);
  EXPECT_NEAR(highest, -108, 0.35f);
}

TEST_F(UiTest, TheFrameRateCounterSmoothsTheFrameLength) {
  gd::GameObject* stats = Object("TechStats");
  auto* view = stats->AddComponent<TechStatsView>();
  view->fpsText = Object("FpsText", stats)->AddComponent<gd::Text>();
  // 500 frames of 0.02 s give the smoothed average time to settle, and 1 / 0.02 is the 50 shown.
  engine.RunFor(10, 1.0 / 50);
  EXPECT_NEAR(view->avg, 0.02f, 0.0005f);
  EXPECT_EQ(view->fpsText->text, "50");

  struct Case {
    float avg;
    const char* text;
  };
  // The rate is 1 / avg rounded to a whole number. An average of 3 s would round to 0 frames and
  // an average of 0 has no rate, so both give empty text.
  for (Case c : {Case{1.0f / 59.6f, "60"}, Case{1.0f / 59.4f, "59"}, Case{3, ""}, Case{0, ""}})
    EXPECT_EQ(TechStatsView::FormatFps(c.avg), c.text) << c.avg;
}

TEST(SizeSuffix, BytesInTheLargestUnitUnderAThousandWithGroupedDigits) {
  struct Case {
    std::int64_t value;
    int places;
    const char* text;
  };
  // Units are steps of 1,024, but the next one is taken once the rounded number would reach 1,000:
  // 999 stays in bytes, while 1,000 becomes 1000 / 1024 = 0.977, printed as 1.0 KB. The sign does
  // not affect the unit, and the largest value gives 2^63 / 2^60 = 8.0 EB.
  for (Case c : {
           Case{0, 1, "0.0 bytes"},
           Case{0, 0, "0 bytes"},
           Case{5, 1, "5.0 bytes"},
           Case{999, 1, "999.0 bytes"},
           Case{1000, 1, "1.0 KB"},  // 1,000.0 bytes would be four digits
           Case{1023, 1, "1.0 KB"},
           Case{1536, 1, "1.5 KB"},
           Case{1536, 3, "1.500 KB"},
           Case{1048576, 1, "1.0 MB"},
           Case{1048575, 1, "1.0 MB"},
           Case{-2048, 1, "-2.0 KB"},
           Case{1023 * 1024 + 1000, 1, "1.0 MB"},  // 1,023.98 KB rounds past a thousand
           Case{999 * 1024, 1, "999.0 KB"},
           Case{1280, 1, "1.3 KB"},  // 1.25: the text rounds a half away from zero
           Case{1280, 0, "1 KB"},
           Case{std::int64_t{3} << 40, 2, "3.00 TB"},
           Case{std::numeric_limits<std::int64_t>::max(), 1, "8.0 EB"},
       }) {
    EXPECT_EQ(PlayerView::SizeSuffix(c.value, c.places), c.text) << c.value << " with " << c.places;
  }
}

// A negative count gives an empty string and one logged error. The exact count relies on the
// fixture clearing the log first.
TEST_F(UiTest, SizeSuffixRefusesNegativeDecimalPlaces) {
  EXPECT_EQ(PlayerView::SizeSuffix(1024, -1), "");
  ASSERT_EQ(gd::Log::Lines().size(), 1u);
  EXPECT_EQ(gd::Log::Lines()[0].level, gd::LogLevel::Error);
  EXPECT_NE(gd::Log::Lines()[0].text.find("decimalPlaces"), std::string::npos);
}

}  // namespace
}  // namespace game::test
