/*
 * Advances a speed of its own by 30 units a second and turns the needle to match.
 */
#include "game/ui/SpeedometerTest.h"

#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace game {

void SpeedometerTest::Awake() {
  gd::Transform* found = transform()->Find("Needle");
  _needleTransform = found;
  if (!found) gd::Log::Warning("SpeedometerTest \"" + gameObject()->name() + "\": no child named \"Needle\" to turn");
  _speedMax = 220;
  _speed = 0;
}

void SpeedometerTest::Update() {
  _speed += gd::CurrentTime().deltaTime * 30;
  // Past 220 the speed falls back to 218, so the needle hovers near the end: 110 - 218 / 220 * 220
  // = -108 degrees.
  if (_speed > _speedMax) _speed = _speedMax - 2;
  if (_needleTransform)
    _needleTransform->SetLocalEulerAngles(
        {0, 0, ZERO_SPEED_ANGLE - _speed / _speedMax * (ZERO_SPEED_ANGLE - MAX_SPEED_ANGLE)});
}

}  // namespace game
