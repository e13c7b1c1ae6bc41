// An axis-aligned box in world space, as colliders report it.
#pragma once

#include "platform/math/Vector.h"

namespace gd {

struct Bounds {
  Vector3 min{};
  Vector3 max{};

  static Bounds FromCenterExtents(Vector3 center, Vector3 extents) { return {center - extents, center + extents}; }

  Vector3 center() const { return (min + max) * 0.5f; }
  Vector3 size() const { return max - min; }
  // Boxes that only touch count as overlapping, so a runner flush against a gate still enters it.
  bool Intersects(const Bounds& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
           o.min.z <= max.z;
  }
  bool Contains(Vector3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
};

}  // namespace gd
