// A sprite (by name) or a plain colour rectangle on a canvas. A filled image shows only fillAmount of itself.
#pragma once

#include <algorithm>
#include <string>

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Component {
 public:
  std::string sprite;  // empty: a plain rectangle of `color`
  Color color = Color::White();
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;  // 0..1, used when type is Filled
  bool raycastTarget = true;

  void SetFillAmount(float amount) { fillAmount = std::clamp(amount, 0.0f, 1.0f); }
  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
};

}  // namespace gd
