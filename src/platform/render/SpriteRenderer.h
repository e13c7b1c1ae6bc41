// Draws a named sprite as a flat quad of `size` world units, tinted by the renderer's colour.
#pragma once

#include <string>

#include "platform/math/Vector.h"
#include "platform/render/Renderer.h"

namespace gd {

class SpriteRenderer : public Renderer {
 public:
  std::string sprite;  // empty draws a plain tinted quad
  Vector2 size = Vector2::One();
  bool flipX = false;
  bool flipY = false;
  int sortingOrder = 0;  // higher draws later (on top) among sprites
};

}  // namespace gd
