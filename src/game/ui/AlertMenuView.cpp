/*
 * Shows an alert by setting its text fully transparent, then running one tween sequence that
 * slides the carrier and drives a single alpha shared by label, detail line and plate. When the
 * sequence completes, its callback hides the label and plate and puts the carrier back at its
 * start. Awake and OnDestroy maintain the static pointer through which callers find the view.
 */
#include "game/ui/AlertMenuView.h"

#include "platform/engine/Current.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

void AlertMenuView::Read(AlertMenuView& view, gd::FieldReader& fields) {
  fields.ReadRef("alertText", view.alertText);
  fields.ReadRef("alertRect", view.alertRect);
  fields.Read("startYPos", view.startYPos);
  fields.Read("endYPos", view.endYPos);
  fields.Read("totalDuration", view.totalDuration);
  fields.ReadRef("detailText", view.detailText);
  fields.ReadRef("plate", view.plate);
  fields.Read("plateAlpha", view.plateAlpha);
}

void AlertMenuView::Awake() {
  if (!instance) instance = this;
}

void AlertMenuView::OnDestroy() {
  // A second view never took the pointer, so its destruction must leave the first one registered.
  if (instance == this) instance = nullptr;
}

void AlertMenuView::AlertPlayer(std::string_view text, std::string_view detail) {
  lastAlert = text;
  lastDetail = detail;
  ++alertCount;
  gd::Text* label = alertText;
  gd::RectTransform* rect = alertRect;
  // The read-outs above are already updated here, so an alert counts even when the label or
  // carrier is unset.
  if (!label || !rect) return;
  const float d = totalDuration * 0.5f;
  // The plate and the detail line follow the label's alpha.
  gd::Text* second = detailText;
  gd::Image* back = plate;
  const float plateFull = plateAlpha;
  // The plate is scaled to its own full alpha: with plateAlpha 0.92, a fade value of 0.5 gives it
  // 0.46.
  auto setAlpha = [label, second, back, plateFull](float a) {
    label->SetAlpha(a);
    if (second) second->SetAlpha(a);
    if (back) back->SetAlpha(a * plateFull);
  };
  setAlpha(0);
  label->text = std::string(text);
  if (second) second->text = std::string(detail);
  rect->anchoredPosition.y = startYPos;
  label->gameObject()->SetActive(true);
  if (back) back->gameObject()->SetActive(true);

  gd::TweenManager& tweens = gd::CurrentTweens();
  auto alpha = [label, setAlpha](float to, float seconds) {
    return gd::CurrentTweens().To([label] { return label->alpha(); }, setAlpha, to, seconds).SetTarget(label);
  };
  gd::Tween slide = tweens
                        .To([rect] { return rect->anchoredPosition.y; },
                            [rect](float y) { rect->anchoredPosition.y = y; }, endYPos, d)
                        .SetEase(gd::Ease::InOutSine)
                        .SetTarget(rect);
  const float start = startYPos;
  // With totalDuration 2, d is 1: the slide takes 0 to 1 s, the fade in 0 to 0.5 s, the fade out 1
  // to 1.5 s, and completion comes at 1.5 s.
  tweens.NewSequence()
      .Insert(0, slide)
      .Insert(0, alpha(1, d / 2))
      .Insert(d, alpha(0, d / 2))
      .SetTarget(this)
      .OnComplete([label, rect, start, back, setAlpha] {
        label->gameObject()->SetActive(false);
        if (back) back->gameObject()->SetActive(false);
        setAlpha(0);
        rect->anchoredPosition.y = start;
      });
}

}  // namespace game
