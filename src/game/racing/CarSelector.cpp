/*
 * Runs a ring's countdown from the character's entry to the paid choice. Entering with enough keys
 * sets `_isDecreaseAllowed`, Update then lowers the interval and grows the fill while that flag
 * holds, and leaving clears it. When the interval runs out, the keys are taken and the platform is
 * told the id. The static hooks close and reopen the enabled rings together.
 */
#include "game/services/AnalyticEventManager.h"
#include "game/racing/CarSelector.h"

#include <algorithm>
#include <string>

#include "game/base/QuillExtensionMethods.h"
#include "game/racing/ResultPlatformController.h"
#include "game/state/GameConfig.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "game/ui/AlertMenuView.h"
#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace game {

void CarSelector::Awake() {
  _collider = GetComponent<gd::BoxCollider>();
  if (selectionRing) {
    _originalPos = selectionRing->transform().localPosition();
    // Only the height differs from the authored place, so the ring rises and falls without sliding
    // sideways.
    _playerInPos = {_originalPos.x, 0.5f, _originalPos.z};
  }
  SetFillSize({0, 0});
  const float duration = GameConfig::Instance().carSelectorTriggerDuration;
  // A duration of 0 or less would divide by zero: such a ring fills in a thousandth of a second instead.
  fillSizeIncreaseAmount = duration > 0 ? fillSizeMax / duration : fillSizeMax * 1000;
}

void CarSelector::OnEnable() {
  // `this` is the key under which OnDisable removes both handlers, so no handler is left pointing
  // at a disabled ring.
  OnCarSelected.Add(this, [this] { Deactivate(); });
  OnRestarted.Add(this, [this] { Activate(); });
}

void CarSelector::OnDisable() {
  OnCarSelected.RemoveAll(this);
  OnRestarted.RemoveAll(this);
}

void CarSelector::OnTriggerEnter(gd::Collider*) {
  if (LevelData::Instance().IsCarSelected) return;
  // The price is only checked here; the keys are taken when the countdown ends, so leaving early
  // costs nothing.
  if (PlayerData::Instance().keyCount < requiredKeyCount) {
    if (AlertMenuView* alert = AlertMenuView::Instance())
      alert->AlertPlayer(NOT_ENOUGH_KEYS, "THIS CAR NEEDS " + std::to_string(requiredKeyCount) + ", YOU HAVE " +
                                              std::to_string(PlayerData::Instance().keyCount));
    Shake();
    return;
  }
  _isDecreaseAllowed = true;
  _currentInterval = GameConfig::Instance().carSelectorTriggerDuration;
  SetFillSize({0, 0});
  if (selectionRing)
    gd::Tweens::LocalMoveY(selectionRing->transform(), _playerInPos.y, 0.5f).SetEase(gd::Ease::OutBounce);
}

void CarSelector::OnTriggerExit(gd::Collider*) {
  if (LevelData::Instance().IsCarSelected) return;
  gd::Log::Message("Exited in " + gameObject()->name());
  _isDecreaseAllowed = false;
  FillSizeDecrease();
  if (selectionRing)
    gd::Tweens::LocalMoveY(selectionRing->transform(), _originalPos.y, 0.5f).SetEase(gd::Ease::InBounce);
}

void CarSelector::Update() {
  if (!_isDecreaseAllowed) return;
  SetCurrentInterval(CurrentInterval() - gd::CurrentTime().deltaTime);
  // Runs even in the frame where the line above completes the choice, which gives the fill its
  // last step.
  FillSizeIncrease();
}

void CarSelector::SetCurrentInterval(float value) {
  _currentInterval = value;
  if (value > 0 || !_isDecreaseAllowed) return;
  // Cleared before paying and announcing, so the keys are taken once per countdown. With 0.01 s
  // left and a frame of 0.016 s the value becomes -0.006, which also counts as done.
  _isDecreaseAllowed = false;
  PlayerData::Instance().SubtractKey(requiredKeyCount);
  AnalyticEventManager::Instance().CarChosen(id, requiredKeyCount);
  QuillExtensionMethods::SafeInvoke(ResultPlatformController::OnCarSelected, id);
}

void CarSelector::FillSizeIncrease() {
  const float dt = gd::CurrentTime().deltaTime;
  currentFillSize = std::clamp(currentFillSize + fillSizeIncreaseAmount * dt, 0.0f, fillSizeMax);
  SetFillSize({currentFillSize, currentFillSize});
}

// Drains in 0.2 s however full the ring is. The setter stores the new value first, then OnUpdate
// passes it to the sprite.
void CarSelector::FillSizeDecrease() {
  gd::CurrentTweens()
      .FromTo([this](float v) { currentFillSize = v; }, currentFillSize, 0.0f, 0.2f)
      .OnUpdate([this] {
        SetFillSize({currentFillSize, fillSizeMax});
      })
      .SetTarget(this);
}

void CarSelector::Shake() {
  if (mainSprite) gd::Tweens::ShakePosition(*mainSprite->transform(), 0.5f, 0.5f, 10, 90, true);
}

void CarSelector::Activate() {
  if (mainSprite) mainSprite->color = gd::Color{1, 1, 1, 1};
  SetFillSize({0, 0});
  currentFillSize = 0;
  if (_collider) _collider->SetEnabled(true);
}

// The fill is left as it stands; the next Activate empties it.
void CarSelector::Deactivate() {
  if (mainSprite) mainSprite->color = gd::Color{1, 1, 1, 0.25f};
  if (_collider) _collider->SetEnabled(false);
}

void CarSelector::SetFillSize(gd::Vector2 size) {
  if (fillSprite) fillSprite->size = size;
}

}  // namespace game
