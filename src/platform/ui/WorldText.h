// A text label placed in the 3D world at its transform (a price over a gate, a value over a stand). Its alpha is
// color.a.
#pragma once

#include <string>

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

namespace gd {

class WorldText : public Component {
 public:
  std::string text;
  Color color = Color::White();
  float fontSize = 1;  // height of a line in world units
  TextAlignment alignment = TextAlignment::MiddleCenter;
  bool bold = false;

  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
};

}  // namespace gd
