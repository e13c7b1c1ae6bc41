// A volume short of the finish line: the first car through it sends the camera to the finish-line viewpoint.
// Armed whenever it is enabled, disarmed by the first collider that enters.
#pragma once

#include "platform/scene/Component.h"

namespace gd {
class BoxCollider;
class GameObject;
}  // namespace gd

namespace game {

class FinishLineCamTrigger : public gd::Component {
 public:
  void Awake() override;
  void OnEnable() override;
  void OnTriggerEnter(gd::Collider* other) override;

  gd::GameObject* targetCamTransform = nullptr;  // where the camera goes

 private:
  gd::BoxCollider* _boxCollider = nullptr;
};

}  // namespace game
