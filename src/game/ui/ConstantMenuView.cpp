/*
 * Writes the header's texts from the player record and the level state, and animates the power
 * bar, the count-up of a gain and the power panel. While the view is enabled, four static hooks
 * call into it; three callbacks read the current values afresh, and the fourth is handed the gain
 * to count up. Tweens of the bar and the panel carry the moved object as target, so a new move
 * first kills the old one and continues from where the object stands.
 */
#include "game/ui/ConstantMenuView.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "game/base/QuillExtensionMethods.h"
#include "game/base/Timer.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "platform/engine/Current.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

void ConstantMenuView::Read(ConstantMenuView& view, gd::FieldReader& fields) {
  fields.ReadRef("powerPanel", view.powerPanel);
  fields.ReadRef("levelText", view.levelText);
  fields.ReadRef("moneyText", view.moneyText);
  fields.ReadRef("keyText", view.keyText);
  fields.ReadRef("powerText", view.powerText);
  fields.ReadRef("powerPercentageText", view.powerPercentageText);
  fields.ReadRef("powerFill", view.powerFill);
}

void ConstantMenuView::OnEnable() {
  // Each callback is registered under this view as key; OnDisable removes by the same key, so a
  // hook added here needs its removal there.
  OnKeyCollected.Add(this, [this] { UpdateKeyText(); });
  OnCollectedPowerChanged.Add(this, [this] { UpdatePowerText(); });
  OnMoneyChanged.Add(this, [this] { UpdateMoneyText(); });
  OnPowerPercentageNeedsToAnimate.Add(this, [this](int to) { AnimatePowerPercentageText(to); });
}

void ConstantMenuView::OnDisable() {
  OnKeyCollected.RemoveAll(this);
  OnCollectedPowerChanged.RemoveAll(this);
  OnMoneyChanged.RemoveAll(this);
  OnPowerPercentageNeedsToAnimate.RemoveAll(this);
}

void ConstantMenuView::Punch(gd::Text* label) {
  if (label) QuillExtensionMethods::PunchScale(label->transform());
}

// [SECTION] texts

void ConstantMenuView::UpdateEverything() {
  // The level text has to come before the power text: it kills the bar's tween and empties the
  // bar, and UpdatePowerText then fills it from zero. In the opposite order the bar would stay
  // empty.
  UpdateLevelText();
  UpdateKeyText();
  UpdateMoneyText();
  UpdatePowerText();
}

void ConstantMenuView::UpdateLevelText() {
  // The index is widened before adding 1, so even the largest int cannot overflow; index 0 reads
  // "Level 1".
  if (levelText) levelText->text = "Level " + std::to_string(static_cast<long long>(PlayerData::Instance().levelIndex) + 1);
  if (powerFill) {
    // A fill still running would overwrite the zero at its next step.
    gd::CurrentTweens().KillAll(powerFill);
    powerFill->SetFillAmount(0);
  }
}

void ConstantMenuView::UpdateKeyText() {
  if (!keyText) return;
  keyText->text = std::to_string(PlayerData::Instance().keyCount);
  Punch(keyText);
}

void ConstantMenuView::UpdateMoneyText() {
  if (!moneyText) return;
  moneyText->text = std::to_string(PlayerData::Instance().money);
  Punch(moneyText);
}

void ConstantMenuView::UpdatePowerText() {
  if (powerText) {
    powerText->text = "+" + std::to_string(LevelData::Instance().CollectedPower()) + "%";
    Punch(powerText);
  }
  FillPowerBar();
}

void ConstantMenuView::FillPowerBar() {
  if (!powerFill) return;
  const LevelData& level = LevelData::Instance();
  float ratio = 0;
  // A level with no power to collect keeps ratio 0 and avoids the division. Otherwise 30 of 120
  // fills a quarter, and the clamp holds negative power at empty and any surplus at full.
  if (level.TotalPowerThatCanBeCollected != 0)
    ratio =
        std::clamp(static_cast<float>(level.CollectedPower()) / static_cast<float>(level.TotalPowerThatCanBeCollected),
                   0.0f, 1.0f);
  gd::Image* fill = powerFill;
  gd::TweenManager& tweens = gd::CurrentTweens();
  tweens.KillAll(fill);
  tweens.To([fill] { return fill->fillAmount; }, [fill](float v) { fill->SetFillAmount(v); }, ratio, 0.25f)
      .SetEase(gd::Ease::OutSine)
      .SetTarget(fill);
}

void ConstantMenuView::AnimatePowerPercentageText(int to) {
  gd::Text* label = powerPercentageText;
  if (!label) return;
  // Slots are handed out in turn, so the ninth gain reuses the first one's slot. The tween writes
  // to its slot for half a second, which has to be over by then.
  CountUp* slot = &_countUps[_nextCountUp];
  _nextCountUp = (_nextCountUp + 1) % kCountUps;
  // A negative gain carries its own minus sign.
  *slot = {0.0f, to > 0};
  // The fade at the end of an earlier count-up leaves the label transparent and inactive, so both
  // are undone here.
  label->SetAlpha(1);
  label->gameObject()->SetActive(true);
  gd::TweenManager& tweens = gd::CurrentTweens();
  tweens.FromTo([slot](float v) { slot->count = v; }, 0.0f, static_cast<float>(to), 0.5f)
      .OnUpdate([label, slot] {
        char text[16];
        // The cast drops the fraction: a gain of 12 runs from "+0%" to "+12%", while a gain of 0
        // shows no sign.
        std::snprintf(text, sizeof text, "%s%d%%", slot->plus ? "+" : "", static_cast<int>(slot->count));
        label->text = text;
      })
      .OnComplete([label] {
        Punch(label);
        // The final number holds for half a second, then fades in 0.1 s; the label is deactivated
        // only after the fade.
        Timer::Instance().TimerWait(*label, 0.5f, [label] {
          gd::CurrentTweens()
              .To([label] { return label->alpha(); }, [label](float a) { label->SetAlpha(a); }, 0.0f, 0.1f)
              .SetTarget(label)
              .OnComplete([label] { label->gameObject()->SetActive(false); });
        });
      });
}

// [SECTION] power panel

void ConstantMenuView::MovePowerPanelY(float to) {
  gd::RectTransform* panel = powerPanel;
  if (!panel) return;
  gd::TweenManager& tweens = gd::CurrentTweens();
  // Two tweens writing the same y would pull the panel in different directions.
  tweens.KillAll(panel);
  tweens
      .To([panel] { return panel->anchoredPosition.y; }, [panel](float y) { panel->anchoredPosition.y = y; }, to, 0.5f)
      .SetEase(gd::Ease::OutBack)
      .SetTarget(panel);
}

void ConstantMenuView::MovePowerPanelToCenter() { MovePowerPanelY(kPanelCenterY); }

void ConstantMenuView::MovePowerPanelToOutOfTheView() { MovePowerPanelY(kPanelOutOfViewY); }

void ConstantMenuView::MovePowerPanelToHeader() {
  if (!powerPanel) return;
  gd::CurrentTweens().KillAll(powerPanel);
  powerPanel->gameObject()->SetActive(false);
  // The tween in MovePowerPanelY starts from the current y, so placing the panel at 500 makes it
  // drop in from above even if it was left at -5000. OutBack carries it slightly past the header
  // before it settles.
  powerPanel->anchoredPosition = {0, kPanelDropFromY};
  powerPanel->gameObject()->SetActive(true);
  MovePowerPanelY(kPanelHeaderY);
}

}  // namespace game
