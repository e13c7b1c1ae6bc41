// A screen-space text label on a canvas. Its alpha is color.a.
#pragma once

#include <string>

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public Component {
 public:
  std::string text;
  Color color = Color::White();
  float fontSize = 36;  // canvas pixels
  TextAlignment alignment = TextAlignment::MiddleCenter;
  bool bold = false;
  bool raycastTarget = false;  // labels let presses through to the button under them

  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
};

}  // namespace gd
