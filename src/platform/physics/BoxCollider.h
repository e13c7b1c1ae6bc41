// A box volume: `center` and `size` in the object's local space.
#pragma once

#include "platform/physics/Collider.h"

namespace gd {

class BoxCollider : public Collider {
 public:
  Vector3 center() const { return _center; }
  void SetCenter(Vector3 c) {
    if (c == _center) return;
    _center = c;
    _cachedChain = kStale;
    Changed();
  }
  Vector3 size() const { return _size; }
  void SetSize(Vector3 s) {
    if (s == _size) return;
    _size = s;
    _cachedChain = kStale;
    Changed();
  }

  // The axis-aligned bound of the rotated, scaled box, kept until the box or a transform up its hierarchy changes.
  Bounds bounds() const override;

 private:
  static constexpr std::uint64_t kStale = ~std::uint64_t{0};
  Bounds ComputeBounds() const override;

  Vector3 _center{0, 0, 0};
  Vector3 _size{1, 1, 1};
  mutable std::uint64_t _cachedChain = kStale;
  mutable Bounds _cached;
};

}  // namespace gd
