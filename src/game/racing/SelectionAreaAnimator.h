// A slow endless pulse (5% larger and back, 1 s each way) on a selection area's purchase pad and car stand.
#pragma once

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {
class GameObject;
}

namespace game {

class SelectionAreaAnimator : public gd::Component {
 public:
  void Animate();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  gd::GameObject* purchaseArea = nullptr;
  gd::GameObject* carShowArea = nullptr;

 private:
  void Restore();

  gd::Vector3 purchaseAreaOriginalPos, purchaseAreaOriginalScale;
  gd::Vector3 carShowAreaOriginalPos, carShowAreaOriginalScale;
  bool _recorded = false;
};

}  // namespace game
