// Developer overlay: a test speedometer whose needle (the child "Needle") sweeps from 110 to -110 degrees as its
// own speed rises to 220, then swings near the top. It runs while its screen object is active, which a normal start
// leaves off.
#pragma once

#include "platform/scene/Component.h"

namespace gd {
class Transform;
}  // namespace gd

namespace game {

class SpeedometerTest : public gd::Component {
 public:
  static constexpr float ZERO_SPEED_ANGLE = 110;
  static constexpr float MAX_SPEED_ANGLE = -110;

  float speed() const { return _speed; }
  float speedMax() const { return _speedMax; }
  gd::Transform* needle() const { return _needleTransform; }

  void Awake() override;
  void Update() override;

 private:
  gd::Transform* _needleTransform = nullptr;
  float _speedMax = 220;
  float _speed = 0;
};

}  // namespace game
