// The race controls: hooks taken over when the view is enabled, the buttons across a five-gear race driven through
// the hooks as the player's car drives them, the gear label, the shift bar's figures, the countdown and nitrous.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "game/base/GameStatics.h"
#include "game/racing/Car.h"
#include "game/racing/RaceCoach.h"
#include "game/racing/RaceMenuView.h"
#include "game/services/AnalyticEventManager.h"
#include "game/state/GameConfig.h"
#include "game/state/LevelData.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class RaceMenuViewTest : public ::testing::Test {
 protected:
  RaceMenuViewTest() {
    ResetStatics();
    gd::Log::SetPrintLevel(gd::LogLevel::Silent);
    gd::Log::Clear();
    GameConfig::Register(std::make_unique<GameConfig>());  // the presses buzz, which asks the configuration
    gd::GameObject* root = engine.scene().CreateObject("RaceMenu");
    root->SetActive(false);  // authored inactive: the menus bring it in
    view = root->AddComponent<RaceMenuView>();
    view->shiftButton = Widget<gd::Button>("ShiftButton", root);
    view->buttonImage = view->shiftButton->gameObject()->AddComponent<gd::Image>();
    view->shiftText = Widget<gd::Text>("ShiftText", view->shiftButton->gameObject());
    view->gearUpButton = Widget<gd::Button>("GearUpButton", root);
    view->gearDownButton = Widget<gd::Button>("GearDownButton", root);
    view->nitrousButton = Widget<gd::Button>("NitrousButton", root);
    view->nitrousFill = Widget<gd::Image>("NitrousFill", view->nitrousButton->gameObject());
    view->currentShiftText = Widget<gd::Text>("GearText", root);
    view->currentSpeedText = Widget<gd::Text>("SpeedText", root);
    view->countDownText = Widget<gd::Text>("CountDownText", root);
    view->countDownText->gameObject()->SetActive(false);
    view->shiftFill = Widget<gd::RectTransform>("ShiftFill", root);
    view->shiftFillImage = view->shiftFill->gameObject()->AddComponent<gd::Image>();
    view->availableShiftSprite = "Available";
    view->notAvailableShiftSprite = "NotAvailable";
    view->badShiftColor = {1, 0, 0, 1};
    view->goodShiftColor = {0, 1, 0, 1};
    view->gearUpButton->transform()->SetLocalScale({2, 2, 2});
  }
  ~RaceMenuViewTest() override { ResetStatics(); }

  template <class T>
  T* Widget(const char* name, gd::GameObject* parent) {
    gd::GameObject* object = engine.scene().CreateObject(name, &parent->transform());
    if constexpr (!std::is_same_v<T, gd::RectTransform>) object->AddComponent<gd::RectTransform>();
    return object->AddComponent<T>();
  }

  // A tap on a button: only an interactable one reacts.
  static bool Press(gd::Button* button) {
    if (!button->interactable) return false;
    button->Click();
    return true;
  }

  // The player's car as it answers the view: an upshift reports the bar's fill, then "shifting"; `FinishShift`
  // is the end of the shift's glide.
  void ListenAsTheCar() {
    Car::OnGearUp = [this] {
      ++gearUps;
      RaceMenuView::OnShiftDurationDetermined.Invoke(400, 1);
      RaceMenuView::OnShifting.Invoke(false);
    };
    Car::OnGearDown = [this] {
      ++gearDowns;
      RaceMenuView::OnShifting.Invoke(false);
    };
    Car::OnNitrous = [this] { ++nitrous; };
  }
  static void FinishShift() { RaceMenuView::OnShifting.Invoke(true); }

  // Usable buttons as "up shift down", a dash for each unusable one.
  std::string Buttons() const {
    return std::string(view->gearUpButton->interactable ? "U" : "-") + (view->shiftButton->interactable ? "S" : "-") +
           (view->gearDownButton->interactable ? "D" : "-");
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Tick(kFrame);
  }
  // Exact eighths of a second (a frame never lasts more than a third of one).
  void Seconds(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 8 + 0.5); i < n; ++i) engine.Tick(0.125f);
  }

  gd::Engine engine;
  RaceMenuView* view = nullptr;
  int gearUps = 0, gearDowns = 0, nitrous = 0;
};

TEST_F(RaceMenuViewTest, InTakesOverTheHooksAndPreparesTheOverlay) {
  int stale = 0;
  RaceMenuView::OnSpeedChanged.Add([&](int) { ++stale; });
  view->nitrousButton->interactable = false;
  view->nitrousFill->fillAmount = 0.3f;
  view->shiftFill->sizeDelta = {400, 25};

  view->In();
  EXPECT_TRUE(view->gameObject()->activeSelf());
  EXPECT_TRUE(view->nitrousButton->interactable);
  EXPECT_FLOAT_EQ(view->nitrousFill->fillAmount, 1);
  EXPECT_EQ(view->currentSpeedText->text, "0 KMH");

  // Each hook holds exactly the view now.
  EXPECT_EQ(RaceMenuView::OnShifting.Count(), 1u);
  EXPECT_EQ(RaceMenuView::OnShiftDurationDetermined.Count(), 1u);
  EXPECT_EQ(RaceMenuView::OnShiftCountDetermined.Count(), 1u);
  EXPECT_EQ(RaceMenuView::OnSpeedChanged.Count(), 1u);
  RaceMenuView::OnSpeedChanged.Invoke(101);
  EXPECT_EQ(view->currentSpeedText->text, "101 KMH");
  EXPECT_EQ(stale, 0);
  RaceMenuView::OnShiftCountDetermined.Invoke(5);
  EXPECT_EQ(view->shiftCount(), 4);

  // The bar shrinks to its short figure and the nitrous button pulses without end.
  Frames(6);
  EXPECT_EQ(view->shiftFill->sizeDelta, (gd::Vector2{50, 25}));
  EXPECT_EQ(view->shiftFillImage->color, view->badShiftColor);
  EXPECT_TRUE(engine.tweens().IsTweening(view->nitrousButton->transform()));
  engine.RunFor(5.0, kFrame);
  EXPECT_TRUE(engine.tweens().IsTweening(view->nitrousButton->transform()));

  view->Out();
  EXPECT_FALSE(view->gameObject()->activeSelf());
}

// With five gears the gear-up button takes five presses and the shift button four; the downshift opens after the
// first upshift and stays open at the top.
TEST_F(RaceMenuViewTest, ButtonsAcrossAFiveGearRace) {
  ListenAsTheCar();
  view->In();
  RaceMenuView::OnShiftCountDetermined.Invoke(5);
  FinishShift();  // the countdown's end
  EXPECT_EQ(Buttons(), "US-");
  EXPECT_EQ(view->shiftText->text, "SHIFT NOW");
  EXPECT_EQ(view->currentShiftText->text, "SHIFT NOW");
  EXPECT_EQ(view->buttonImage->sprite, "Available");

  struct After {
    int upshifts;
    const char* buttons;  // once the shift has finished
    const char* caption;
    const char* gearLabel;
  };
  const After table[] = {
      {1, "USD", "SHIFT NOW", "SHIFT NOW"}, {2, "USD", "SHIFT NOW", "SHIFT NOW"}, {3, "USD", "SHIFT NOW", "SHIFT NOW"},
      {4, "U-D", "GET READY", "4TH"},       {5, "--D", "GET READY", "5TH"},
  };
  for (const After& row : table) {
    SCOPED_TRACE("upshift " + std::to_string(row.upshifts));
    // The big shift button while it is usable, the gear-up button for the last shift.
    ASSERT_TRUE(Press(view->shiftButton) || Press(view->gearUpButton));
    EXPECT_EQ(view->currentGear(), row.upshifts);
    EXPECT_EQ(gearUps, row.upshifts);
    // While shifting: nothing usable, the caption waits and the gear label names the gear being engaged.
    EXPECT_EQ(Buttons(), "---");
    EXPECT_EQ(view->shiftText->text, "GET READY");
    EXPECT_EQ(view->currentShiftText->text, RaceMenuView::GearLabel(row.upshifts));
    EXPECT_EQ(view->buttonImage->sprite, "NotAvailable");
    Frames(3);
    FinishShift();
    EXPECT_EQ(Buttons(), row.buttons);
    EXPECT_EQ(view->shiftText->text, row.caption);
    EXPECT_EQ(view->currentShiftText->text, row.gearLabel);
  }
  EXPECT_FALSE(Press(view->gearUpButton));
  EXPECT_EQ(gearUps, 5);

  // A downshift at the top: the view counts it, the car (which does not shift) reports nothing back here.
  Car::OnGearDown = [this] { ++gearDowns; };
  ASSERT_TRUE(Press(view->gearDownButton));
  EXPECT_EQ(gearDowns, 1);
  EXPECT_EQ(view->currentGear(), 4);
  EXPECT_EQ(Buttons(), "--D");

  // The next race starts over.
  RaceMenuView::OnShiftCountDetermined.Invoke(5);
  FinishShift();
  EXPECT_EQ(view->currentGear(), 0);
  EXPECT_EQ(Buttons(), "US-");
}

TEST_F(RaceMenuViewTest, KeysPressTheButtonsOnlyWhenATapWould) {
  ListenAsTheCar();
  view->In();
  RaceMenuView::OnShiftCountDetermined.Invoke(5);
  FinishShift();
  auto pressKey = [&](gd::Key key) {
    engine.input().KeyDown(key);
    Frames(1);
    engine.input().KeyUp(key);
    Frames(1);
  };
  for (int shift = 1; shift <= 5; ++shift) {
    pressKey(gd::Key::Space);
    EXPECT_EQ(gearUps, shift);
    pressKey(gd::Key::Space);  // while the shift runs nothing is usable
    EXPECT_EQ(gearUps, shift);
    FinishShift();
  }
  pressKey(gd::Key::Space);
  EXPECT_EQ(gearUps, 5) << "no sixth gear";
  pressKey(gd::Key::Down);
  EXPECT_EQ(gearDowns, 1);
  const bool nitrousUsable = view->nitrousButton->interactable;
  pressKey(gd::Key::N);
  EXPECT_EQ(nitrous, nitrousUsable ? 1 : 0);
}

TEST_F(RaceMenuViewTest, DownshiftBelowTheTopGivesTheShiftButtonBack) {
  ListenAsTheCar();
  view->In();
  RaceMenuView::OnShiftCountDetermined.Invoke(3);
  FinishShift();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Press(view->gearUpButton));
    FinishShift();
  }
  EXPECT_EQ(Buttons(), "U-D");
  ASSERT_TRUE(Press(view->gearDownButton));
  EXPECT_EQ(gearDowns, 1);
  EXPECT_EQ(Buttons(), "---");
  EXPECT_EQ(view->currentShiftText->text, "1ST");
  FinishShift();
  EXPECT_EQ(Buttons(), "USD");
}

TEST_F(RaceMenuViewTest, TheLastShiftComesToTheBigButtonsPlace) {
  auto* shiftRect = view->shiftButton->GetComponent<gd::RectTransform>();
  shiftRect->anchorMin = shiftRect->anchorMax = {0.5f, 0};
  shiftRect->anchoredPosition = {0, 330};
  shiftRect->sizeDelta = {480, 480};
  auto* upRect = view->gearUpButton->GetComponent<gd::RectTransform>();
  upRect->anchorMin = upRect->anchorMax = {1, 0};
  upRect->anchoredPosition = {-130, 700};
  upRect->sizeDelta = {160, 160};
  gd::Text* upCaption = Widget<gd::Text>("Label", view->gearUpButton->gameObject());
  upCaption->text = "UP";
  auto* upImage = view->gearUpButton->gameObject()->AddComponent<gd::Image>();
  ListenAsTheCar();
  view->In();  // Awake notes the gear-up button's own place
  RaceMenuView::OnShiftCountDetermined.Invoke(5);
  FinishShift();
  auto atOwnPlace = [&] {
    return upRect->anchoredPosition == gd::Vector2{-130, 700} && upRect->sizeDelta == gd::Vector2{160, 160} &&
           upRect->anchorMin == gd::Vector2{1, 0} && upCaption->text == "UP" && view->shiftButton->gameObject()->activeSelf();
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(atOwnPlace()) << "upshift " << i + 1 << ": the big button shifts";
    ASSERT_TRUE(Press(view->shiftButton));
    FinishShift();
  }
  // Only the gear-up button can shift now: it takes the big button's spot (its 1.2 growth makes it the same size),
  // says so in green, and pulses; the dark big button steps aside so the tap reaches it.
  EXPECT_EQ(Buttons(), "U-D");
  EXPECT_EQ(upRect->anchorMin, (gd::Vector2{0.5f, 0}));
  EXPECT_EQ(upRect->anchoredPosition, (gd::Vector2{0, 330}));
  EXPECT_NEAR(upRect->sizeDelta.x * 1.2f, 480, 1e-3);
  EXPECT_EQ(upCaption->text, "SHIFT NOW");
  EXPECT_FALSE(view->shiftButton->gameObject()->activeSelf());
  const gd::Color first = upImage->color;
  EXPECT_EQ(first, view->availableShiftColor);
  Frames(10);
  EXPECT_NE(upImage->color, first) << "it pulses";
  engine.RunFor(0.6, kFrame);
  EXPECT_EQ(view->gearUpButton->transform()->localScale(), (gd::Vector3{2.4f, 2.4f, 2.4f})) << "it still grows";

  // The fifth press is still the gear-up button's extra one; then it goes home and the big button comes back.
  ASSERT_TRUE(Press(view->gearUpButton));
  EXPECT_EQ(gearUps, 5);
  EXPECT_TRUE(atOwnPlace());
  FinishShift();
  EXPECT_TRUE(atOwnPlace());
  EXPECT_EQ(Buttons(), "--D");
  Frames(30);
  EXPECT_EQ(upImage->color, view->secondaryDisabledColor) << "no pulse left at home";
}

TEST_F(RaceMenuViewTest, EachUpshiftIsGradedAndAWaitingShiftGetsAHint) {
  gd::GameObject* root = view->gameObject();
  view->gearCaption = Widget<gd::Text>("GearCaption", root);
  view->gaugePlate = Widget<gd::Image>("GaugePlate", root);
  view->shiftGradeText = Widget<gd::Text>("ShiftGrade", root);
  view->idleHintText = Widget<gd::Text>("IdleHint", root);
  ListenAsTheCar();
  view->In();
  RaceMenuView::OnShiftCountDetermined.Invoke(5);
  EXPECT_FALSE(view->shiftGradeText->gameObject()->activeSelf());
  FinishShift();  // the start signal: the launch is due
  EXPECT_FALSE(view->gearCaption->gameObject()->activeSelf()) << "the label says SHIFT NOW on its own";
  EXPECT_EQ(view->gaugePlate->color, view->gaugeShiftNowColor);

  struct Row {
    double after;  // seconds from the opening to the press
    const char* grade;
  };
  for (const Row& row : {Row{0.0, "PERFECT"}, Row{0.25, "GOOD"}, Row{0.5, "LATE"}}) {
    SCOPED_TRACE(row.grade);
    Seconds(row.after);
    ASSERT_TRUE(Press(view->shiftButton));
    EXPECT_TRUE(view->shiftGradeText->gameObject()->activeSelf());
    EXPECT_EQ(view->shiftGradeText->text, row.grade);
    EXPECT_TRUE(view->gearCaption->gameObject()->activeSelf()) << "GEAR by the gear label while shifting";
    EXPECT_EQ(view->gaugePlate->color, view->gaugeColor);
    Seconds(1);
    EXPECT_FALSE(view->shiftGradeText->gameObject()->activeSelf()) << "the pop is gone before the next shift";
    FinishShift();
  }
  // A due shift left waiting: the hint comes after 1.5 s and goes with the press.
  Seconds(1.375);
  EXPECT_FALSE(view->idleHintText->gameObject()->activeSelf());
  Seconds(0.25);
  EXPECT_TRUE(view->idleHintText->gameObject()->activeSelf());
  ASSERT_TRUE(Press(view->shiftButton));
  EXPECT_EQ(view->shiftGradeText->text, "LATE");
  Frames(1);
  EXPECT_FALSE(view->idleHintText->gameObject()->activeSelf());
  FinishShift();
  ASSERT_TRUE(Press(view->gearUpButton));  // the last upshift: gear-up's extra press
  FinishShift();
  Seconds(3);
  EXPECT_FALSE(view->idleHintText->gameObject()->activeSelf()) << "nothing left to shift in the top gear";
}

TEST_F(RaceMenuViewTest, GearUpButtonGrowsWhileUsable) {
  view->In();
  RaceMenuView::OnShiftCountDetermined.Invoke(5);
  FinishShift();
  engine.RunFor(0.6, kFrame);
  EXPECT_EQ(view->gearUpButton->transform()->localScale(), (gd::Vector3{2.4f, 2.4f, 2.4f}));
  RaceMenuView::OnShifting.Invoke(false);
  engine.RunFor(0.2, kFrame);
  EXPECT_EQ(view->gearUpButton->transform()->localScale(), (gd::Vector3{2, 2, 2}));

  // Closed again while still growing: it ends at its own size.
  FinishShift();
  engine.RunFor(0.1, kFrame);
  RaceMenuView::OnShifting.Invoke(false);
  engine.RunFor(0.6, kFrame);
  EXPECT_EQ(view->gearUpButton->transform()->localScale(), (gd::Vector3{2, 2, 2}));
}

TEST_F(RaceMenuViewTest, ShiftNowIsLitAtFullStrengthPulsingAndStopsWhenTheShiftStarts) {
  view->gaugePlate = Widget<gd::Image>("GaugePlate", view->gameObject());
  view->In();
  RaceMenuView::OnShiftCountDetermined.Invoke(5);
  FinishShift();
  gd::Text* label = view->currentShiftText;
  EXPECT_EQ(label->text, "SHIFT NOW");
  EXPECT_EQ(label->color, view->shiftNowColor);
  EXPECT_EQ(view->gaugePlate->color, view->gaugeShiftNowColor);
  float biggest = 1;
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    ASSERT_FLOAT_EQ(label->alpha(), 1) << "never dimmed";
    biggest = std::max(biggest, label->transform()->localScale().x);
  }
  EXPECT_GT(biggest, 1.05f) << "it pulses in size";

  view->GearUp();
  RaceMenuView::OnShifting.Invoke(false);
  EXPECT_EQ(label->color, gd::Color::White());
  EXPECT_EQ(label->text, "1ST");
  EXPECT_EQ(view->gaugePlate->color, view->gaugeColor);
  engine.Tick(0.1f);
  EXPECT_EQ(label->transform()->localScale(), (gd::Vector3{1, 1, 1})) << "the pulse stopped with the shift";
}

TEST(RaceMenuViewShiftZone, NeedlePosition) {
  struct Case {
    float accelerated, lateBy, at;
  };
  const Case cases[] = {
      {0, -1, 0},        {0.5f, -1, 0.35f},     {1, -1, 0.7f * 0.995f}, {3, -1, 0.7f * 0.995f},  // short of the zone
      {0, 0, 0.7f},      {0, 0.25f, 0.85f},     {0, 0.5f, 1},           {0, 9, 1},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(RaceMenuView::ShiftZonePosition(c.accelerated, c.lateBy, 0.7f), c.at, 1e-5f)
        << c.accelerated << " " << c.lateBy;
}

// The needle crosses the gear's acceleration as the car glides (the countdown for the launch, the reported glide
// after an upshift), reaches the zone the moment the buttons open, and lights the band of the grade a press
// would get then; the bands' edges are the coach's grade limits.
TEST_F(RaceMenuViewTest, ShiftZoneFollowsTheGearAndLightsTheGradeANowPressWouldGet) {
  gd::GameObject* root = view->gameObject();
  gd::GameObject* zone = engine.scene().CreateObject("ShiftZone", &root->transform());
  zone->AddComponent<gd::RectTransform>();
  view->shiftZoneNeedle = Widget<gd::RectTransform>("Needle", zone);
  view->shiftZoneFill = Widget<gd::Image>("Revs", zone);
  view->perfectBand = Widget<gd::Image>("PerfectBand", zone);
  view->goodBand = Widget<gd::Image>("GoodBand", zone);
  view->lateBand = Widget<gd::Image>("LateBand", zone);
  view->shiftGradeText = Widget<gd::Text>("ShiftGrade", root);
  ListenAsTheCar();  // each upshift reports a glide of 1 s
  view->In();        // the bands are placed when the view first wakes
  auto band = [](gd::Image* image) { return image->GetComponent<gd::RectTransform>(); };
  auto zoneAt = [&](float lateBy) { return RaceMenuView::ShiftZonePosition(0, lateBy, view->shiftZoneStart); };
  EXPECT_FLOAT_EQ(band(view->perfectBand)->anchorMin.x, view->shiftZoneStart);
  EXPECT_FLOAT_EQ(band(view->perfectBand)->anchorMax.x, zoneAt(kPerfectShiftWithin));
  EXPECT_FLOAT_EQ(band(view->goodBand)->anchorMax.x, zoneAt(kGoodShiftWithin));
  EXPECT_FLOAT_EQ(band(view->lateBand)->anchorMax.x, 1);

  auto needle = [&] { return view->shiftZoneNeedle->anchorMin.x; };
  auto lit = [&] {
    std::string s;
    for (auto [image, name] : {std::pair{view->perfectBand, "P"}, {view->goodBand, "G"}, {view->lateBand, "L"}})
      if (image->alpha() > 0.99f) s += name;
    return s;
  };
  RaceMenuView::OnShiftCountDetermined.Invoke(3);
  view->StartCountDown(3, 1);
  Seconds(1.5);
  EXPECT_NEAR(needle(), view->shiftZoneStart * 0.5f, 0.01f) << "half the countdown";
  EXPECT_EQ(lit(), "");
  Seconds(1.5);  // the start signal: the launch is due
  Frames(1);
  EXPECT_NEAR(needle(), view->shiftZoneStart, 0.01f);
  EXPECT_EQ(lit(), "P");
  Seconds(0.25);
  EXPECT_EQ(lit(), "G");
  ASSERT_TRUE(Press(view->shiftButton));
  EXPECT_EQ(view->shiftGradeText->text, "GOOD") << "the pop and the zone agree";
  Seconds(0.5);
  EXPECT_NEAR(needle(), view->shiftZoneStart * 0.5f, 0.01f) << "half the 1 s glide";
  EXPECT_NEAR(view->shiftZoneFill->fillAmount, 0.5f, 0.01f);
  FinishShift();
  Seconds(0.5);
  EXPECT_EQ(lit(), "L");
  EXPECT_FLOAT_EQ(needle(), 1) << "late: at the track's end";
  ASSERT_TRUE(Press(view->shiftButton));
  FinishShift();
  ASSERT_TRUE(Press(view->gearUpButton));  // the top gear: nothing left to shift
  FinishShift();
  Frames(1);
  EXPECT_FALSE(view->shiftZoneNeedle->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(view->shiftZoneFill->fillAmount, 1);
  EXPECT_EQ(lit(), "");
}

TEST(RaceMenuViewGearLabel, EnglishOrdinals) {
  const std::pair<int, const char*> table[] = {
      {0, "0TH"},     {1, "1ST"},     {2, "2ND"},     {3, "3RD"},     {4, "4TH"},   {5, "5TH"},     {10, "10TH"},
      {11, "11TH"},   {12, "12TH"},   {13, "13TH"},   {14, "14TH"},   {21, "21ST"}, {22, "22ND"},   {23, "23RD"},
      {101, "101ST"}, {111, "111TH"}, {112, "112TH"}, {113, "113TH"}, {-1, "-1ST"}, {-12, "-12TH"},
  };
  for (auto [gear, label] : table) EXPECT_EQ(RaceMenuView::GearLabel(gear), label) << gear;
}

// The view stops its own tweens by their handles; however many it started on one element (fills reported in a
// row, more than it keeps handles for), a reset stops them all and the bar rests at its short figure.
TEST_F(RaceMenuViewTest, AResetStopsEveryFillStillRunning) {
  for (int fills : {1, 3, 9}) {
    SCOPED_TRACE(fills);
    view->In();
    engine.Tick(0.1f);
    for (int i = 0; i < fills; ++i) RaceMenuView::OnShiftDurationDetermined.Invoke(300.0f + 10.0f * i, 2);
    Seconds(0.5);
    ASSERT_TRUE(engine.tweens().IsTweening(view->shiftFill));
    view->In();  // resets the bar
    Seconds(0.5);
    EXPECT_FALSE(engine.tweens().IsTweening(view->shiftFill));
    EXPECT_FALSE(engine.tweens().IsTweening(view->shiftFillImage));
    EXPECT_EQ(view->shiftFill->sizeDelta, (gd::Vector2{50, 25}));
    EXPECT_EQ(view->shiftFillImage->color, view->badShiftColor);
  }
}

// The bar's colour says whether the shift will be due; it gets there in the duration plus half a second.
TEST_F(RaceMenuViewTest, ShiftBarFigures) {
  struct Case {
    float width;
    bool good;
  };
  for (Case c : {Case{399, false}, Case{400, true}}) {
    SCOPED_TRACE(c.width);
    view->In();
    engine.Tick(0.1f);  // the reset is over
    RaceMenuView::OnShiftDurationDetermined.Invoke(c.width, 1);
    const gd::Color target = c.good ? view->goodShiftColor : view->badShiftColor;
    Seconds(0.75);
    // Halfway through 1.5 s with the default ease.
    const float eased = gd::Evaluate(gd::kDefaultEase, 0.5f);
    EXPECT_NEAR(view->shiftFill->sizeDelta.x, 50 + (c.width - 50) * eased, 0.01f);
    EXPECT_FLOAT_EQ(view->shiftFill->sizeDelta.y, 25);
    Seconds(0.625);
    EXPECT_LT(view->shiftFill->sizeDelta.x, c.width);
    Seconds(0.125);
    EXPECT_EQ(view->shiftFill->sizeDelta, (gd::Vector2{c.width, 25}));
    EXPECT_EQ(view->shiftFillImage->color, target);
  }
}

TEST_F(RaceMenuViewTest, UpshiftResetsTheBarAndTheCarsFillWins) {
  view->In();
  RaceMenuView::OnShiftCountDetermined.Invoke(5);
  RaceMenuView::OnShiftDurationDetermined.Invoke(400, 1);
  engine.RunFor(2.0, kFrame);
  ASSERT_EQ(view->shiftFill->sizeDelta.x, 400);

  // No car listening: the counter still moves and the bar drops back to its short figure, red.
  view->GearUp();
  EXPECT_EQ(view->currentGear(), 1);
  engine.Tick(0.05f);
  EXPECT_EQ(view->shiftFill->sizeDelta, (gd::Vector2{50, 25}));
  EXPECT_EQ(view->shiftFillImage->color, view->badShiftColor);

  // A downshift leaves the bar alone.
  RaceMenuView::OnShiftDurationDetermined.Invoke(400, 0);
  Seconds(0.5);
  view->GearDown();
  engine.Tick(0.1f);
  EXPECT_EQ(view->shiftFill->sizeDelta.x, 400);

  // With the car answering, its fill (started after the reset) decides: full and green 0.5 s after a 1 s shift.
  ListenAsTheCar();
  view->GearUp();
  Seconds(1.0);
  FinishShift();
  Seconds(0.5);
  EXPECT_EQ(view->shiftFill->sizeDelta, (gd::Vector2{400, 25}));
  EXPECT_EQ(view->shiftFillImage->color, view->goodShiftColor);
}

// One sample per frame of what the countdown shows.
struct CountDownProbe : gd::Component {
  RaceMenuView* view = nullptr;
  struct Sample {
    double time;
    std::string text;
    bool shown;
    bool gearUp;
  };
  std::vector<Sample> samples;
  void LateUpdate() override {
    samples.push_back({gd::Engine::Current().time().time, view->countDownText->text,
                       view->countDownText->gameObject()->activeSelf(), view->gearUpButton->interactable});
  }
  // Game time of the first sample that matches.
  template <class Pred>
  double FirstTime(Pred pred) const {
    for (const Sample& s : samples)
      if (pred(s)) return s.time;
    return -1;
  }
};

TEST_F(RaceMenuViewTest, CountDownShowsEachNumberForOneIntervalThenEnablesTheButtons) {
  view->In();
  RaceMenuView::OnShiftCountDetermined.Invoke(5);
  FinishShift();
  auto* probe = engine.scene().CreateObject("Probe")->AddComponent<CountDownProbe>();
  probe->view = view;

  const double start = engine.time().time;
  view->StartCountDown(3, 1);
  gd::Text* label = view->countDownText;
  EXPECT_TRUE(label->gameObject()->activeSelf());
  EXPECT_EQ(label->text, "3");
  EXPECT_EQ(label->transform()->localScale(), (gd::Vector3{0, 0, 0}));
  EXPECT_EQ(Buttons(), "---");
  EXPECT_EQ(view->shiftText->text, "GET READY");
  engine.Tick(0.25f);
  EXPECT_EQ(label->transform()->localScale(), (gd::Vector3{1, 1, 1}));  // popped in within a quarter interval

  engine.RunFor(3.2, kFrame);
  const double two = probe->FirstTime([](const auto& s) { return s.text == "2"; }) - start;
  const double one = probe->FirstTime([](const auto& s) { return s.text == "1"; }) - start;
  const double go = probe->FirstTime([](const auto& s) { return s.gearUp; }) - start;
  EXPECT_NEAR(two, 1.0, kFrame + 1e-4);
  EXPECT_NEAR(one, 2.0, kFrame + 1e-4);
  EXPECT_NEAR(go, 3.0, kFrame + 1e-4);
  EXPECT_GE(two, 1.0 - 1e-4);
  EXPECT_FALSE(label->gameObject()->activeSelf());
  EXPECT_EQ(label->transform()->localScale(), (gd::Vector3{0, 0, 0}));
  EXPECT_EQ(Buttons(), "US-");
  EXPECT_EQ(view->shiftText->text, "SHIFT NOW");
}

TEST_F(RaceMenuViewTest, CountDownFromZeroEnablesAtOnceAndOutStopsIt) {
  view->In();
  RaceMenuView::OnShiftCountDetermined.Invoke(5);
  view->StartCountDown(0, 1);
  EXPECT_EQ(Buttons(), "US-");

  view->StartCountDown(3, 1);
  engine.RunFor(1.5, kFrame);
  view->Out();
  view->In();
  engine.RunFor(3.0, kFrame);
  EXPECT_EQ(Buttons(), "---");  // the stopped countdown never enabled them
  EXPECT_EQ(view->countDownText->text, "2");

  view->Out();
  view->StartCountDown(3, 1);
  EXPECT_NE(gd::Log::Count(gd::LogLevel::Error), 0u);
}

TEST_F(RaceMenuViewTest, NitrousFiresOnceAndDrainsOverTheBoost) {
  ListenAsTheCar();
  LevelData::Instance().CarNitrous.durationInSeconds = 2;
  view->In();
  view->StartCountDown(3, 1);  // usable during the countdown
  engine.Tick(0.3f);
  ASSERT_TRUE(Press(view->nitrousButton));
  EXPECT_EQ(nitrous, 1);
  EXPECT_EQ(AnalyticEventManager::Instance().nitrousUseCount(), 1);  // ON_NITROUS_USED reached the analytics
  EXPECT_FALSE(view->nitrousButton->interactable);
  EXPECT_FALSE(engine.tweens().IsTweening(view->nitrousButton->transform()));
  EXPECT_EQ(view->nitrousButton->transform()->localScale(), (gd::Vector3{1, 1, 1}));

  Seconds(1.0);
  EXPECT_NEAR(view->nitrousFill->fillAmount, 1 - gd::Evaluate(gd::kDefaultEase, 0.5f), 1e-5f);
  Seconds(1.0);
  EXPECT_FLOAT_EQ(view->nitrousFill->fillAmount, 0);
  EXPECT_FALSE(Press(view->nitrousButton));
  EXPECT_EQ(nitrous, 1);

  // The next race: full, usable and pulsing again.
  view->In();
  EXPECT_TRUE(view->nitrousButton->interactable);
  EXPECT_FLOAT_EQ(view->nitrousFill->fillAmount, 1);
  EXPECT_TRUE(engine.tweens().IsTweening(view->nitrousButton->transform()));

  // A burn still under way when the next race comes in does not drain the new fill.
  ASSERT_TRUE(Press(view->nitrousButton));
  Seconds(0.5);
  view->In();
  Seconds(0.5);
  EXPECT_FLOAT_EQ(view->nitrousFill->fillAmount, 1);
}

TEST_F(RaceMenuViewTest, PressesWithoutACarOnlyMoveTheCounters) {
  view->In();
  RaceMenuView::OnShiftCountDetermined.Invoke(5);
  FinishShift();
  view->GearUp();
  view->GearUp();
  view->GearDown();
  view->UseNitrous();
  EXPECT_EQ(view->currentGear(), 1);
  EXPECT_FALSE(view->nitrousButton->interactable);
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST_F(RaceMenuViewTest, NextRacesCountdownShowsGearZeroNotWhereTheLastRaceEnded) {
  ListenAsTheCar();
  view->In();
  RaceMenuView::OnShiftCountDetermined.Invoke(5);
  FinishShift();
  for (int i = 0; i < 5; ++i) {
    Press(view->shiftButton->interactable ? view->shiftButton : view->gearUpButton);
    FinishShift();
  }
  EXPECT_EQ(view->currentShiftText->text, "5TH");
  view->Out();

  view->In();
  view->StartCountDown(3, 1);
  Frames(1);
  EXPECT_EQ(view->currentShiftText->text, "0TH");
  EXPECT_EQ(view->shiftText->text, "GET READY");
}

}  // namespace
}  // namespace game
