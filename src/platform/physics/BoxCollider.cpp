/*
 * Works out the world-space box around a rotated, scaled volume and keeps it until the transform's
 * ChainVersion differs.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

#include "platform/scene/Transform.h"

namespace gd {

namespace {
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

Bounds BoxCollider::bounds() const {
  const Transform* t = transform();
  if (!t) return Bounds::FromCenterExtents(_center, Abs(_size) * 0.5f);
  const std::uint64_t chain = t->ChainVersion();
  // SetCenter and SetSize reset _cachedChain, so an edited box is recomputed even if no transform
  // moved.
  if (chain != _cachedChain) {
    _cached = ComputeBounds();
    _cachedChain = chain;
  }
  return _cached;
}

Bounds BoxCollider::ComputeBounds() const {
  const Transform* t = transform();
  if (!t) return Bounds::FromCenterExtents(_center, Abs(_size) * 0.5f);
  // Abs keeps min below max under mirroring: size 2 at scale -3 gives half 3.
  Vector3 half = Abs(Vector3::Scale(_size, t->lossyScale())) * 0.5f;
  Quaternion r = t->rotation();
  // Each rotated half axis adds its absolute components to the bound's extents.
  Vector3 ax = Abs(r * Vector3(half.x, 0, 0));
  Vector3 ay = Abs(r * Vector3(0, half.y, 0));
  Vector3 az = Abs(r * Vector3(0, 0, half.z));
  return Bounds::FromCenterExtents(t->TransformPoint(_center), ax + ay + az);
}

}  // namespace gd
