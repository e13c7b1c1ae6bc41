/*
 * Lets the player browse a row of car stands with the camera. SetShowroomObjects supplies the row,
 * In opens it on an overview shot, and Next and Previous both go through Browse, which moves the
 * camera, the selection and the window of active stands together. currentCar is the index they
 * share, and it must be valid for the row before a stand is looked up. Out gives the camera back
 * to the player and animates the controls away before the view is hidden.
 */
#include "game/ui/ShowroomView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/camera/CameraFollow.h"
#include "game/state/LevelData.h"
#include "game/ui/ShowroomObject.h"
#include "platform/engine/Current.h"
#include "platform/render/Camera.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace game {

void ShowroomView::Read(ShowroomView& view, gd::FieldReader& fields) {
  fields.ReadRef("lockStatusText", view.lockStatusText);
  fields.ReadRef("exitButton", view.exitButton);
  fields.ReadRef("navigationButtons", view.navigationButtons);
  fields.ReadRef("prevButton", view.prevButton);
  fields.ReadRef("nextButton", view.nextButton);
}

void ShowroomView::Awake() { Camera(); }

// Looked up again on each call until it is found, so a camera that appears after Awake is still
// picked up. The result may be null, and the callers check for it.
CameraFollow* ShowroomView::Camera() {
  if (!_cameraFollow)
    if (gd::Camera* camera = gd::Camera::main(gameObject()->scene()))
      _cameraFollow = camera->GetComponent<CameraFollow>();
  return _cameraFollow;
}

void ShowroomView::SetShowroomObjects(std::vector<ShowroomObject*> showroomObjects) {
  _showroomObjects = std::move(showroomObjects);
  // An index kept from an earlier row could lie past the end of this one.
  currentCar = 0;
  // A first start opens the tutorial's overview before the row exists: show the stands as soon as they arrive.
  if (gameObject()->activeSelf() && !_showroomObjects.empty()) {
    ActivateRelativeTo(currentCar);
    _showroomObjects.front()->Select();
  }
  SetButtonsInteractable();
}

gd::Vector3 ShowroomView::CameraPositionFor(const ShowroomObject& stand) const {
  return stand.transform()->position() + _showroomOffset;
}

gd::Vector3 ShowroomView::CameraAngle() const {
  // Looking from the offset back down at the stand.
  float pitch = std::atan2(_showroomOffset.y, -_showroomOffset.z) * 180.0f / std::numbers::pi_v<float>;
  return {pitch, 0, 0};
}

// [SECTION] in and out

void ShowroomView::In() {
  gameObject()->SetActive(true);
  _overview = true;
  if (CameraFollow* camera = Camera()) {
    camera->SetTarget(nullptr);
    // The overview shot looks at the parking lot area, not at the current stand, although that
    // stand is already selected below. The first Next brings the camera to it.
    camera->MoveTo(LevelData::Instance().parkingLotAreaPosition + _showroomOffset, 0.5f);
  }
  if (!_showroomObjects.empty()) {
    // Has to stay inside the check for an empty row: the upper bound would be -1 there, below the
    // lower one, which std::clamp does not allow.
    currentCar = std::clamp(currentCar, 0, static_cast<int>(_showroomObjects.size()) - 1);
    ActivateRelativeTo(currentCar);
    _showroomObjects[static_cast<std::size_t>(currentCar)]->Select();
  }
  SetButtonsInteractable();
  GetElementsIn();
}

void ShowroomView::Out() {
  if (CameraFollow* camera = Camera()) camera->SetTargetAsPlayer();
  // Only starts the leaving animation; the view's object stays active until that completes, while
  // the stands below are put away at once.
  GetElementsOut();
  DeselectAllShowroom();
  DeactivateAllShowroom();
}

// [SECTION] browsing

void ShowroomView::Next() { Browse(+1); }

void ShowroomView::Previous() { Browse(-1); }

void ShowroomView::Browse(int step) {
  const int n = static_cast<int>(_showroomObjects.size());
  // The showroom opens on the overview: the first NEXT goes to the current stand (the first one) rather than
  // past it, so no car is skipped.
  bool fromOverview = _overview && step > 0 && n > 0;
  _overview = false;
  // A step of 0 passes both end checks below and lands on the current stand. From the overview at
  // stand 0 the first Next shows stand 0 and the second shows stand 1.
  if (fromOverview) step = 0;
  // These two checks also cover an empty row: with n at 0 and currentCar at 0 either direction
  // returns here, before the vector is indexed.
  if (step > 0 && currentCar >= n - 1) return;
  if (step < 0 && currentCar <= 0) return;
  // Must come before Select, as the new stand is deselected here too; Select then ends that
  // shrinking tween and starts its own.
  DeselectAllShowroom();
  currentCar += step;
  ShowroomObject* stand = _showroomObjects[static_cast<std::size_t>(currentCar)];
  if (CameraFollow* camera = Camera()) {
    camera->SetTarget(nullptr);
    camera->MoveTo(CameraPositionFor(*stand), 0.5f);
    camera->RotateTo(CameraAngle(), 0.5f);
    camera->ChangeFOV(kBrowseFov, 0.5f);
  }
  stand->Select();
  ActivateRelativeTo(currentCar);
  SetButtonsInteractable();
}

void ShowroomView::ActivateRelativeTo(int currentObjectId) {
  const int n = static_cast<int>(_showroomObjects.size());
  // Keeps the current stand and up to two on each side active: in a row of ten, stand 5 leaves 3
  // to 7 on, and stand 0 leaves 0 to 2. The upper bound may equal n, which is harmless because the
  // loop stops before it.
  const int lo = std::clamp(currentObjectId - 2, 0, n);
  const int hi = std::clamp(currentObjectId + 2, 0, n);
  for (int i = 0; i < n; ++i) {
    ShowroomObject* stand = _showroomObjects[static_cast<std::size_t>(i)];
    if (i < lo || i > hi)
      stand->Deactivate();
    else
      stand->Activate();
  }
}

void ShowroomView::DeactivateAllShowroom() {
  for (ShowroomObject* stand : _showroomObjects) stand->Deactivate();
}

void ShowroomView::DeselectAllShowroom() {
  for (ShowroomObject* stand : _showroomObjects) stand->Deselect();
}

// Has to follow each change of currentCar or of the row. An empty row turns both buttons off,
// since 0 is not below -1.
void ShowroomView::SetButtonsInteractable() {
  const int n = static_cast<int>(_showroomObjects.size());
  if (nextButton) nextButton->interactable = currentCar < n - 1;
  if (prevButton) prevButton->interactable = currentCar > 0;
}

// [SECTION] element animations

namespace {

// The two lambdas keep the raw pointer, so the rect has to outlive the tween.
gd::Tween AnchoredY(gd::RectTransform* rect, float to, float seconds) {
  return gd::CurrentTweens().To([rect] { return rect->anchoredPosition.y; },
                                           [rect](float v) { rect->anchoredPosition.y = v; }, to, seconds);
}

gd::Tween AnchoredX(gd::RectTransform* rect, float to, float seconds) {
  return gd::CurrentTweens().To([rect] { return rect->anchoredPosition.x; },
                                           [rect](float v) { rect->anchoredPosition.x = v; }, to, seconds);
}

}  // namespace

void ShowroomView::GetElementsIn() {
  gd::TweenManager& tweens = gd::CurrentTweens();
  tweens.KillAll(this);  // a leaving animation must not hide the view once it is back
  // Each element comes in from where the leaving animation puts it.
  if (lockStatusText) lockStatusText->anchoredPosition.y = kOutOfView;
  if (navigationButtons) navigationButtons->anchoredPosition.y = kOutOfView;
  if (exitButton) exitButton->anchoredPosition.x = kOutOfView;
  // The navigation buttons start at 0.2 and take 0.3 seconds, so they arrive together with the
  // other two at 0.5.
  gd::Sequence sequence = tweens.NewSequence();
  if (lockStatusText)
    sequence.Insert(0, AnchoredY(lockStatusText, lockStatusTextAnchoredPos.y, 0.5f).SetEase(gd::Ease::OutBack));
  if (navigationButtons)
    sequence.Insert(0.2f,
                    AnchoredY(navigationButtons, navigationButtonsAnchoredPos.y, 0.3f).SetEase(gd::Ease::OutBack));
  if (exitButton) sequence.Insert(0, AnchoredX(exitButton, exitButtonAnchoredPos.x, 0.5f).SetEase(gd::Ease::OutBack));
  // Marks the sequence as this view's, which is what lets KillAll(this) find it on the next way in
  // or out.
  sequence.SetTarget(this);
}

void ShowroomView::GetElementsOut() {
  gd::TweenManager& tweens = gd::CurrentTweens();
  // Stops an entrance still in progress, which would otherwise move the same positions the other
  // way.
  tweens.KillAll(this);
  gd::Sequence sequence = tweens.NewSequence();
  if (lockStatusText) sequence.Insert(0, AnchoredY(lockStatusText, kOutOfView, 0.5f).SetEase(gd::Ease::InBack));
  if (navigationButtons)
    sequence.Insert(0.2f, AnchoredY(navigationButtons, kOutOfView, 0.3f).SetEase(gd::Ease::InBack));
  if (exitButton) sequence.Insert(0, AnchoredX(exitButton, kOutOfView, 0.5f).SetEase(gd::Ease::InBack));
  // Hiding waits for the end of the sequence so that the controls can be seen leaving.
  sequence.SetTarget(this).OnComplete([this] { gameObject()->SetActive(false); });
}

}  // namespace game
