// A box volume: `center` and `size` in the object's local space.
#pragma once

#include "platform/physics/Collider.h"

namespace gd {

class BoxCollider : public Collider {
 public:
  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};

  // The axis-aligned bound of the rotated, scaled box. Physics asks every collider each step and most of them
  // stand still, so it is worked out again only when the box or a transform up its hierarchy has changed.
  Bounds bounds() const override;

 private:
  bool ShapeChanged() const override { return center != _cachedCenter || size != _cachedSize; }
  Bounds Compute() const;

  mutable std::uint64_t _cachedChain = ~std::uint64_t{0};
  mutable Vector3 _cachedCenter, _cachedSize;
  mutable Bounds _cached;
};

}  // namespace gd
