/*
 * Keeps two objects pulsing while the component is enabled. Awake records their authored position
 * and scale, enabling puts that pose back before pulsing, and disabling kills the tweens and puts
 * it back again. A null area is skipped throughout.
 */
#include "game/racing/SelectionAreaAnimator.h"

#include "platform/engine/Current.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace game {

namespace {

void Pulse(gd::GameObject* area) {
  if (!area) return;
  gd::Transform& t = area->transform();
  // The peak comes from the scale found at the call: 2 swings between 2 and 2.1, without end.
  gd::Tweens::Scale(t, t.localScale() * 1.05f, 1).SetEase(gd::Ease::InOutSine).SetLoops(-1, gd::LoopType::Yoyo);
}

}  // namespace

void SelectionAreaAnimator::Animate() {
  Pulse(purchaseArea);
  Pulse(carShowArea);
}

void SelectionAreaAnimator::Awake() {
  Animate();
  // The tweens have not advanced yet, so these are the authored values.
  if (purchaseArea) {
    purchaseAreaOriginalPos = purchaseArea->transform().localPosition();
    purchaseAreaOriginalScale = purchaseArea->transform().localScale();
  }
  if (carShowArea) {
    carShowAreaOriginalPos = carShowArea->transform().localPosition();
    carShowAreaOriginalScale = carShowArea->transform().localScale();
  }
  _recorded = true;
}

void SelectionAreaAnimator::OnEnable() {
  // Must precede Animate, or a pulse begun from an enlarged scale would peak higher.
  Restore();
  Animate();
}

void SelectionAreaAnimator::OnDisable() {
  if (!gd::HasCurrentEngine()) return;
  gd::TweenManager& tweens = gd::CurrentTweens();
  // The tweens die before the pose is restored, since a live one would write its own scale over
  // it.
  if (purchaseArea) tweens.KillAll(&purchaseArea->transform());
  if (carShowArea) tweens.KillAll(&carShowArea->transform());
  Restore();
}

void SelectionAreaAnimator::Restore() {
  // Until Awake has recorded, the stored vectors are not the authored pose.
  if (!_recorded) return;
  if (purchaseArea) {
    purchaseArea->transform().SetLocalPosition(purchaseAreaOriginalPos);
    purchaseArea->transform().SetLocalScale(purchaseAreaOriginalScale);
  }
  if (carShowArea) {
    carShowArea->transform().SetLocalPosition(carShowAreaOriginalPos);
    carShowArea->transform().SetLocalScale(carShowAreaOriginalScale);
  }
}

}  // namespace game
