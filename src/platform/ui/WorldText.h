// A text label placed in the 3D world at its transform (a price over a gate, a value over a stand), turned to face
// the camera. Its alpha is color.a (the plate fades with it).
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
  // A plate drawn behind the text, facing the camera with it, so the text reads on whatever stands behind; alpha
  // 0 (the default) draws none.
  Color plate = Color{0, 0, 0, 0};
  // Slides the label sideways and up or down just enough to keep it whole on screen (a label over a character
  // that walks to the screen's edge).
  bool keepOnScreen = false;
  // A sign is drawn whole or not at all: hidden while any of it would fall outside the screen.
  bool hideWhenCut = false;
  // A sign that must stay legible from afar: a line is drawn at least this share of the screen's short side tall,
  // enlarged about its anchor, at most 2.5 times; 0 (the default) keeps the world size.
  float minShortSideShare = 0;

  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
};

}  // namespace gd
