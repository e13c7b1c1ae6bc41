/*
 * Turns one finger's offset from its starting point into a vector of length at most 1. OnEnable
 * registers the joystick with the current Input, whose Track calls then update it; OnDisable
 * clears and unregisters it.
 */
#include "platform/input/Joystick.h"

#include "platform/engine/Current.h"
#include "platform/input/Input.h"

namespace gd {

void Joystick::OnEnable() {
  Reset();
  CurrentInput().AddJoystick(this);
  _registered = true;
}

void Joystick::OnDisable() {
  Reset();
  if (_registered && HasCurrentEngine()) CurrentInput().RemoveJoystick(this);
  _registered = false;
}

void Joystick::OnDestroy() { OnDisable(); }

void Joystick::Reset() {
  _fingerId = -1;
  _value = {};
}

void Joystick::Track(const Input& input) {
  const Touch* touch = nullptr;
  for (const Touch& t : input.touches())
    if (t.fingerId == _fingerId) touch = &t;
  if (!touch) {
    // The finger we followed is gone (or was never there): take the first free touch, centred where it is now.
    Reset();
    if (input.touchCount() == 0) return;
    touch = &input.touches().front();
    if (touch->phase == TouchPhase::Ended) return;
    _fingerId = touch->fingerId;
    _center = touch->position;
  }
  if (touch->phase == TouchPhase::Ended) {
    Reset();
    return;
  }
  float range = handleRange > 0 ? handleRange : 1.0f;
  // With handleRange 128 and a canvas scale of 2, a finger 128 screen pixels right of the centre
  // gives 128 / 2 / 128 = 0.5.
  Vector2 v = (touch->position - _center) / input.CanvasScaleFor(*gameObject()) / range;
  float m = v.Magnitude();
  if (m > 1.0f) v = v / m;
  if (m < deadZone) v = {};
  _value = v;
}

}  // namespace gd
