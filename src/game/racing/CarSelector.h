// One selector ring on the result platform. The character stands in it to choose the car behind it: a fill grows
// for the configured trigger duration, then the car's price in keys is paid and the result platform is told the
// ring's id. Leaving early drains the fill; a player short of keys gets a shake and "NOT ENOUGH KEYS".
//
// States: open (after Activate: white, trigger on), counting (the player inside), closed (after Deactivate:
// faded, trigger off). Every enabled ring listens on OnCarSelected (closes) and OnRestarted (opens).
#pragma once

#include "game/base/Hook.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {
class BoxCollider;
class GameObject;
class SpriteRenderer;
}  // namespace gd

namespace game {

class CarSelector : public gd::Component {
 public:
  static constexpr const char* NOT_ENOUGH_KEYS = "NOT ENOUGH KEYS";

  // Raised by the result platform: a car was chosen (every ring closes); a level starts (every ring opens).
  static inline Hook<> OnCarSelected;
  static inline Hook<> OnRestarted;

  int id = 0;                               // index of the ring's car among the stands on offer
  int requiredKeyCount = 0;                 // the car's price in keys, written by the result platform
  gd::GameObject* selectionRing = nullptr;  // the ring graphic that rises and falls
  gd::SpriteRenderer* mainSprite = nullptr;
  gd::SpriteRenderer* fillSprite = nullptr;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnTriggerEnter(gd::Collider* other) override;
  void OnTriggerExit(gd::Collider* other) override;

  // Seconds left until the choice while counting.
  float CurrentInterval() const { return _currentInterval; }
  bool IsCounting() const { return _isDecreaseAllowed; }
  float CurrentFillSize() const { return currentFillSize; }
  float FillSizeIncreaseAmount() const { return fillSizeIncreaseAmount; }

 private:
  // Writing the interval completes the choice once it reaches 0 while counting.
  void SetCurrentInterval(float value);
  void Activate();
  void Deactivate();
  void Shake();
  void FillSizeIncrease();
  void FillSizeDecrease();
  void SetFillSize(gd::Vector2 size);

  gd::BoxCollider* _collider = nullptr;
  float fillSizeMax = 2.2f;
  float fillSizeIncreaseAmount = 0;
  float currentFillSize = 0;
  gd::Vector3 _originalPos;
  gd::Vector3 _playerInPos;
  bool _isDecreaseAllowed = false;
  float _currentInterval = 0;
};

}  // namespace game
