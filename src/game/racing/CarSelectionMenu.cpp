/*
 * Animates the banner and its two counters with tweens. In and Out each hand one tween per part to
 * Together, which plays them side by side; a part whose pointer is null yields an empty tween and
 * is left out. StartEqualizing starts two separate counters, one raising the power text and one
 * lowering the percentage, and the second also writes the level's collected power as it runs.
 */
#include "game/racing/CarSelectionMenu.h"

#include <string>

#include "game/base/QuillExtensionMethods.h"
#include "game/state/LevelData.h"
#include "platform/engine/Current.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

gd::TweenManager& Tweens() { return gd::CurrentTweens(); }

// The setters run long after this call returns, so they capture a pointer to the rect, which has
// to outlive the tween unless the tween is stopped through its target.
gd::Tween Size(gd::RectTransform& r, gd::Vector2 end, float duration) {
  gd::RectTransform* rect = &r;
  return Tweens()
      .To([rect] { return rect->sizeDelta; }, [rect](gd::Vector2 s) { rect->sizeDelta = s; }, end, duration)
      .SetTarget(rect);
}

gd::Tween AnchorPos(gd::RectTransform& r, gd::Vector2 end, float duration) {
  gd::RectTransform* rect = &r;
  return Tweens()
      .To([rect] { return rect->anchoredPosition; }, [rect](gd::Vector2 p) { rect->anchoredPosition = p; }, end,
          duration)
      .SetTarget(rect);
}

// Places every tween at time 0 of one sequence, each with `ease`.
void Together(std::initializer_list<gd::Tween> tweens, gd::Ease ease) {
  gd::Sequence sequence = Tweens().NewSequence();
  for (gd::Tween t : tweens) {
    // An empty tween stands for a part that is not set; it must not reach SetEase or the sequence.
    if (!t) continue;
    t.SetEase(ease);
    sequence.Insert(0, t);
  }
}

}  // namespace

// The flags and scales finish in 0.25 s while the band takes 0.5 s, so the sequence lasts as long
// as the band.
void CarSelectionMenu::In() {
  Together({background ? Size(*background, {6000, 1000}, 0.5f) : gd::Tween{},
            leftFlag ? AnchorPos(*leftFlag, leftFlagAnchoredPos, 0.25f) : gd::Tween{},
            rightFlag ? AnchorPos(*rightFlag, rightFlagAnchoredPos, 0.25f) : gd::Tween{},
            textArea ? gd::Tweens::Scale(*textArea->transform(), 1.0f, 0.25f) : gd::Tween{},
            overlay ? gd::Tweens::Scale(*overlay->transform(), 1.0f, 0.25f) : gd::Tween{}},
           gd::Ease::OutCirc);
}

// Returns each part to its hidden layout so that In can play again: the left flag goes from -350
// to -1350, the right one from 350 to 1350.
void CarSelectionMenu::Out() {
  Together(
      {background ? Size(*background, {6000, 0}, 0.25f) : gd::Tween{},
       leftFlag ? AnchorPos(*leftFlag, {leftFlagAnchoredPos.x - 1000, leftFlagAnchoredPos.y}, 0.25f) : gd::Tween{},
       rightFlag ? AnchorPos(*rightFlag, {rightFlagAnchoredPos.x + 1000, rightFlagAnchoredPos.y}, 0.25f) : gd::Tween{},
       textArea ? gd::Tweens::Scale(*textArea->transform(), 0.0f, 0.25f) : gd::Tween{},
       overlay ? gd::Tweens::Scale(*overlay->transform(), 0.0f, 0.25f) : gd::Tween{}},
      gd::Ease::InCirc);
}

void CarSelectionMenu::StartEqualizing(float basePower, float additionalPower, float duration) {
  IncreaseBasePowerText(basePower, additionalPower, duration);
  DecreaseAdditionalPowerText(additionalPower, duration);
}

void CarSelectionMenu::IncreaseBasePowerText(float basePower, float increasePercentage, float duration) {
  // Both casts drop the fraction: 15 percent of 250 is 37.5, so 37 is added and the count ends at
  // 287.
  const int added = static_cast<int>(increasePercentage / 100 * basePower);
  const int target = static_cast<int>(basePower + static_cast<float>(added));
  gd::Text* label = basePowerText;
  // A duration under 0.2 s leaves no time to count: the tween ends at its first update.
  Tweens()
      .FromTo(
          [label](float v) {
            if (label) label->text = std::to_string(static_cast<int>(v));
          },
          basePower, static_cast<float>(target), duration - 0.2f)
      .OnComplete([label] {
        if (label) QuillExtensionMethods::PunchScale(label->transform());
      });
}

void CarSelectionMenu::DecreaseAdditionalPowerText(float increasePercentage, float duration) {
  gd::Text* label = additionalPowerText;
  Tweens().FromTo(
      [label](float v) {
        // The text and the level get the same whole number, cut down from the tween's value. The
        // level is written even when there is no label, so the drain does not depend on the text.
        const int shown = static_cast<int>(v);
        if (label) label->text = "+" + std::to_string(shown) + "%";
        LevelData::Instance().EqualizeCollectedPower(shown);
      },
      static_cast<float>(static_cast<int>(increasePercentage)), 0.0f, duration);
}

}  // namespace game
