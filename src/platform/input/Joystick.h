// The on-screen joystick: it centres where the finger is when it first sees it and reports the finger's offset
// from there as Horizontal / Vertical values in [-1, 1]. It follows the first touch the UI did not consume, and is
// shown and hidden with its GameObject: while inactive it reads 0, 0.
#pragma once

#include "platform/input/Input.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {

class Joystick : public Component {
 public:
  float handleRange = 128;        // canvas pixels of finger travel for a full deflection
  float deadZone = 0;             // deflections shorter than this fraction of the range read as 0
  bool backgroundVisible = true;  // whether the background ring is drawn under the handle

  float Horizontal() const { return isActiveAndEnabled() ? _value.x : 0.0f; }
  float Vertical() const { return isActiveAndEnabled() ? _value.y : 0.0f; }
  Vector2 Direction() const { return {Horizontal(), Vertical()}; }

  // For drawing: whether a finger drives it, the screen point it is centred on, the handle offset in canvas pixels.
  bool pressed() const { return _fingerId >= 0; }
  Vector2 center() const { return _center; }
  Vector2 handleOffset() const { return _value * handleRange; }

  // Called by Input at the start of each frame while the joystick is enabled.
  void Track(const Input& input);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Reset();

  int _fingerId = -1;
  Vector2 _center;
  Vector2 _value;
  bool _registered = false;
};

}  // namespace gd
