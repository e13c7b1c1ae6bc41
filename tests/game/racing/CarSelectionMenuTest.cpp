// The power equaliser banner: its in and out layouts with their eases, and the equalising — the power counts up by
// the collected percentage while the percentage, and the level's collected power with it, drain to 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/base/GameStatics.h"
#include "game/racing/CarSelectionMenu.h"
#include "game/state/LevelData.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {
namespace {

// Builds the menu by hand in a fresh engine and sets its part pointers directly, so the tests can
// read positions, scales and texts straight off the parts. The flags start 1000 units outside
// their shown places, which are 350 either side of the middle, and the band opens by height alone.
class CarSelectionMenuTest : public ::testing::Test {
 protected:
  CarSelectionMenuTest() {
    // The level's collected power lives in a singleton that outlives a test, so the statics are
    // reset here as well as in the destructor: a test neither inherits figures nor leaves some
    // behind.
    ResetStatics();
    gd::Log::SetPrintLevel(gd::LogLevel::Silent);
    gd::Log::Clear();
    gd::GameObject* root = engine.scene().CreateObject("CarSelectionMenu");
    menu = root->AddComponent<CarSelectionMenu>();
    // The authored hidden layout.
    menu->overlay = Rect("Overlay", root, {0, 0}, {0, 0});
    menu->overlay->transform()->SetLocalScale({0, 0, 0});
    menu->background = Rect("Background", root, {0, 0}, {6000, 0});
    menu->leftFlag = Rect("LeftFlag", root, {-1350, 0}, {260, 300});
    menu->rightFlag = Rect("RightFlag", root, {1350, 0}, {260, 300});
    menu->textArea = Rect("TextArea", root, {0, 0}, {560, 460});
    menu->textArea->transform()->SetLocalScale({0, 0, 0});
    menu->basePowerText = Label("BasePowerText", menu->textArea->gameObject());
    menu->additionalPowerText = Label("AdditionalPowerText", menu->textArea->gameObject());
  }
  ~CarSelectionMenuTest() override { ResetStatics(); }

  gd::RectTransform* Rect(const char* name, gd::GameObject* parent, gd::Vector2 pos, gd::Vector2 size) {
    auto* r = engine.scene().CreateObject(name, &parent->transform())->AddComponent<gd::RectTransform>();
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
  }
  gd::Text* Label(const char* name, gd::GameObject* parent) {
    return Rect(name, parent, {}, {100, 100})->gameObject()->AddComponent<gd::Text>();
  }

  gd::Engine engine;
  CarSelectionMenu* menu = nullptr;
};

TEST_F(CarSelectionMenuTest, InAndOutLayouts) {
  menu->In();
  engine.Tick(0.125f);  // halfway through the quarter-second tweens, a quarter of the band's
  // Out-circ at 0.5 is about 0.866, so the left flag is near -484 and the right one near 484.
  const float flags = gd::Evaluate(gd::Ease::OutCirc, 0.5f);
  EXPECT_NEAR(menu->leftFlag->anchoredPosition.x, -1350 + 1000 * flags, 1e-3f);
  EXPECT_NEAR(menu->rightFlag->anchoredPosition.x, 1350 - 1000 * flags, 1e-3f);
  EXPECT_NEAR(menu->textArea->transform()->localScale().x, flags, 1e-5f);
  EXPECT_NEAR(menu->overlay->transform()->localScale().y, flags, 1e-5f);
  EXPECT_NEAR(menu->background->sizeDelta.y, 1000 * gd::Evaluate(gd::Ease::OutCirc, 0.25f), 1e-2f);
  engine.Tick(0.125f);
  EXPECT_EQ(menu->leftFlag->anchoredPosition, (gd::Vector2{-350, 0}));
  EXPECT_EQ(menu->rightFlag->anchoredPosition, (gd::Vector2{350, 0}));
  EXPECT_EQ(menu->textArea->transform()->localScale(), (gd::Vector3{1, 1, 1}));
  EXPECT_EQ(menu->overlay->transform()->localScale(), (gd::Vector3{1, 1, 1}));
  // The band is only halfway in time, at a height near 866, which shows that it runs longer than
  // the other parts.
  EXPECT_LT(menu->background->sizeDelta.y, 1000);
  engine.Tick(0.25f);
  EXPECT_EQ(menu->background->sizeDelta, (gd::Vector2{6000, 1000}));

  // On the way out the band takes a quarter of a second too. In-circ at 0.5 is about 0.134, so the
  // flag has moved only 134 units and the band is still near 866.
  menu->Out();
  engine.Tick(0.125f);
  const float in = gd::Evaluate(gd::Ease::InCirc, 0.5f);
  EXPECT_NEAR(menu->leftFlag->anchoredPosition.x, -350 - 1000 * in, 1e-3f);
  EXPECT_NEAR(menu->background->sizeDelta.y, 1000 - 1000 * in, 1e-2f);
  engine.Tick(0.125f);
  EXPECT_EQ(menu->background->sizeDelta, (gd::Vector2{6000, 0}));
  EXPECT_EQ(menu->leftFlag->anchoredPosition, (gd::Vector2{-1350, 0}));
  EXPECT_EQ(menu->rightFlag->anchoredPosition, (gd::Vector2{1350, 0}));
  EXPECT_EQ(menu->textArea->transform()->localScale(), (gd::Vector3{0, 0, 0}));
  EXPECT_EQ(menu->overlay->transform()->localScale(), (gd::Vector3{0, 0, 0}));
}

// What the labels and the level's collected power show after every frame.
struct EqualizerProbe : gd::Component {
  CarSelectionMenu* menu = nullptr;
  struct Sample {
    double time;
    std::string power, percentage;
    int collected;
    bool popping;
  };
  std::vector<Sample> samples;
  // Each sample is later compared with the ease at its own time, so the labels have to be read
  // after the frame's tweens have written them.
  void LateUpdate() override {
    samples.push_back({gd::Engine::Current().time().time, menu->basePowerText->text, menu->additionalPowerText->text,
                       LevelData::Instance().CollectedPower(),
                       gd::Engine::Current().tweens().IsTweening(menu->basePowerText->transform())});
  }
};

TEST_F(CarSelectionMenuTest, EqualizingCountsAndTimings) {
  struct Case {
    float base, percentage;
    const char* firstPower;
    const char* finalPower;
    const char* firstPercentage;
  };
  // First row: 20% of 150 is 30, so the count ends on 180. After 1/64 s of the 0.8 s the ease is
  // about 0.039, which gives 151.2, shown as 151; the percentage is at 20 x 0.969 = 19.4, shown as
  // 19.
  const Case table[] = {
      // After the first frame (1/64 s, out-quad), the figures have barely moved.
      {150, 20, "151", "180", "+19%"},
      {50.5f, 20, "50", "60", "+19%"},  // 10.1 added is 10; 60.5 shows 60
      {90, 0, "90", "90", "+0%"},
      {200, 12.9f, "200", "225", "+11%"},  // 25.8 added is 25; the percentage counts from 12
  };
  constexpr float kFrame = 1.0f / 64;  // exact in binary, so 0.8 s and 1 s fall on known frames
  for (const Case& c : table) {
    SCOPED_TRACE(c.base);
    ResetStatics();
    // The level has to hold the same whole percentage that the label counts down from: 12.9 goes
    // in as 12.
    LevelData::Instance().UpdateCollectedPower(static_cast<int>(c.percentage));
    auto* probe = engine.scene().CreateObject("Probe")->AddComponent<EqualizerProbe>();
    probe->menu = menu;
    engine.Tick(kFrame);  // the probe's first frame
    // Dropping the sample taken before the start makes the front sample the one a single frame
    // into the count.
    probe->samples.clear();
    const double start = engine.time().time;

    menu->StartEqualizing(c.base, c.percentage, 1);
    // 1.5 s leaves half a second after the longer tween, so the back sample shows the resting
    // figures.
    engine.RunFor(1.5, kFrame);

    const auto& s = probe->samples;
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front().power, c.firstPower);
    EXPECT_EQ(s.front().percentage, c.firstPercentage);
    // Each label shows its tween's value truncated: the power over 0.8 s, the percentage over 1 s, default ease.
    const float target = static_cast<float>(std::stoi(c.finalPower));
    const float fromPercentage = static_cast<float>(static_cast<int>(c.percentage));
    double pop = -1;
    for (const auto& x : s) {
      SCOPED_TRACE(x.time - start);
      const float t = static_cast<float>(x.time - start);
      const float power = c.base + (target - c.base) * gd::Evaluate(gd::kDefaultEase, std::min(t / 0.8f, 1.0f));
      const float percentage = fromPercentage * (1 - gd::Evaluate(gd::kDefaultEase, std::min(t, 1.0f)));
      const int shownPower = std::stoi(x.power);
      const int shownPercentage = std::stoi(x.percentage.substr(1));
      // Truncation puts the exact value between the shown figure and one above it, so within 0.5
      // of the middle: 151.2 is 0.3 from 151.5. The extra 1e-3 absorbs float error near a whole
      // number.
      EXPECT_NEAR(shownPower + 0.5f, power, 0.5f + 1e-3f);
      EXPECT_NEAR(shownPercentage + 0.5f, percentage, 0.5f + 1e-3f);
      EXPECT_EQ(x.collected, shownPercentage);  // the level's collected power follows the label
      // Keeps the first frame in which the power label's transform is tweened; if there is none,
      // pop stays at -1 and the check below fails.
      if (pop < 0 && x.popping) pop = x.time - start;
    }
    // 0.8 s is 51.2 frames, so the tolerance admits frame 51 or 52.
    EXPECT_NEAR(pop, 0.8, kFrame);  // the figure pops once it is reached
    EXPECT_EQ(s.back().power, c.finalPower);
    EXPECT_EQ(s.back().percentage, "+0%");
    EXPECT_EQ(LevelData::Instance().CollectedPower(), 0);
    probe->gameObject()->SetActive(false);
  }
}

TEST_F(CarSelectionMenuTest, DurationShorterThanThePopStillEndsOnTheFigure) {
  // The count gets 0.1 s and the run lasts 0.5 s, so the texts must have settled by the end: 100
  // plus 50% is 150.
  menu->StartEqualizing(100, 50, 0.1f);
  engine.RunFor(0.5, 1.0f / 60);
  EXPECT_EQ(menu->basePowerText->text, "150");
  EXPECT_EQ(menu->additionalPowerText->text, "+0%");
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace game
