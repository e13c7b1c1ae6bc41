// The shipped race controls read at a glance: every caption stands out from the fill behind it in both shift
// states (4.5:1 or more, the fill taken over black and over white where it lets the scene through).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/racing/RaceMenuView.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using test::TestWorld;

float Luminance(gd::Color c) {
  auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

gd::Color Over(gd::Color top, gd::Color below) {
  return {top.r * top.a + below.r * (1 - top.a), top.g * top.a + below.g * (1 - top.a),
          top.b * top.a + below.b * (1 - top.a), 1};
}

float Contrast(gd::Color a, gd::Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The lower contrast of a caption over its fill, with the fill over black and over white.
float WorstContrast(gd::Color caption, gd::Color fill) {
  float worst = 100;
  for (gd::Color scene : {gd::Color{0, 0, 0, 1}, gd::Color{1, 1, 1, 1}}) {
    const gd::Color behind = Over(fill, scene);
    worst = std::min(worst, Contrast(Over(caption, behind), behind));
  }
  return worst;
}

gd::Text* CaptionOf(gd::Button* button) {
  for (gd::Transform* child : button->transform()->children())
    if (auto* text = child->gameObject()->GetComponent<gd::Text>()) return text;
  return nullptr;
}

TEST(RaceControlsLook, CaptionsReadOnTheirFillsInBothStates) {
  TestWorld world;
  ASSERT_TRUE(world.loaded);
  world.Step();
  auto* view = world.Get<RaceMenuView>();
  view->In();
  view->SetShiftCount(5);
  for (bool available : {false, true}) {
    view->SetButton(available);
    const std::string state = available ? "shift due" : "waiting";
    EXPECT_GE(WorstContrast(view->shiftText->color, view->buttonImage->color), 4.5f) << "shift button, " << state;
    for (gd::Button* button : {view->gearUpButton, view->gearDownButton, view->nitrousButton}) {
      auto* fill = button->gameObject()->GetComponent<gd::Image>();
      EXPECT_GE(WorstContrast(CaptionOf(button)->color, fill->color), 4.5f)
          << button->gameObject()->name() << ", " << state;
    }
  }
  // Nitrous: the caption over the full fill as well as over the emptied button.
  auto* fill = view->nitrousFill;
  EXPECT_GE(WorstContrast(CaptionOf(view->nitrousButton)->color, fill->color), 4.5f);

  // "SHIFT NOW" on the gauge's lit plate: a solid, bright plate and a caption that stands out from it strongly.
  gd::GameObject* plate = world.Find("Canvas/RaceMenu/GaugePlate");
  ASSERT_NE(plate, nullptr);
  const gd::Color lit = plate->GetComponent<gd::Image>()->color;
  EXPECT_EQ(view->currentShiftText->text, "SHIFT NOW");
  EXPECT_FLOAT_EQ(lit.a, 1) << "a solid plate";
  EXPECT_GT(Luminance(lit), 0.4f) << "a bright one";
  EXPECT_GE(WorstContrast(view->currentShiftText->color, lit), 7.0f);

  // In the top gear the shift button cannot shift, so it rests dark though the other buttons are back.
  view->SetShiftCount(1);
  view->SetButton(true);
  EXPECT_FALSE(view->shiftButton->interactable);
  EXPECT_EQ(view->buttonImage->color, view->notAvailableShiftColor);
  EXPECT_EQ(view->shiftText->color, view->notAvailableCaptionColor);

  // The main control is the one to press: the shift button is more than twice the size of a gear button (at
  // home: for the last shift the gear-up button stands in the big button's place, at its size).
  view->SetButton(false);
  auto size = [](gd::Button* b) { return b->gameObject()->GetComponent<gd::RectTransform>()->sizeDelta.x; };
  EXPECT_GT(size(view->shiftButton), 2 * size(view->gearUpButton) * 1.2f) << "even with gear-up grown";
  EXPECT_TRUE(TestWorld::Errors().empty()) << TestWorld::Errors().front();
}

}  // namespace
}  // namespace game
