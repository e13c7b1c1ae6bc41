// A box volume: `center` and `size` in the object's local space.
#pragma once

#include "platform/physics/Collider.h"

namespace gd {

class BoxCollider : public Collider {
 public:
  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};

  // The axis-aligned bound of the rotated, scaled box.
  Bounds bounds() const override;
};

}  // namespace gd
