// A vertical scroll view: `content` moves inside `viewport` (this object's own rect when unset). The vertical
// normalised position is 1 with the content's top at the viewport's top and 0 with its bottom at the viewport's
// bottom; content no taller than the viewport stays at the top.
#pragma once

#include "platform/scene/Component.h"

namespace gd {

class RectTransform;

class ScrollRect : public Component {
 public:
  RectTransform* content = nullptr;
  RectTransform* viewport = nullptr;

  float verticalNormalizedPosition() const { return _vertical; }
  // Clamps to 0..1 and moves the content to match.
  void SetVerticalNormalizedPosition(float value);
  // Moves the content to the stored position (after the content's size changed, for example).
  void Apply();

  void Start() override { Apply(); }

 private:
  float _vertical = 1;
};

}  // namespace gd
