#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Current.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/Scene.h"

namespace gd {
namespace {
// Half-extents of the view at distance 1: (tan(fov/2) * aspect, tan(fov/2)).
Vector2 HalfExtents(float fieldOfView, Vector2 screenSize) {
  float t = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
  return {t * aspect, t};
}
bool IsCamera(const Component& c) { return dynamic_cast<const Camera*>(&c) != nullptr; }
}  // namespace

float Camera::DrawnFieldOfView(float aspect) const {
  if (keepWidthFromAspect <= 0 || aspect <= 0 || aspect >= keepWidthFromAspect) return fieldOfView;
  // With fieldOfView 60 and keepWidthFromAspect 1, an aspect of 0.5 gives halfWidth 0.577, then
  // atan(1.155), about 98 degrees drawn. The cap at 170 stays clear of 180, where the tangent
  // blows up; past it the width is no longer held.
  float halfWidth = std::tan(fieldOfView * 0.5f * kDeg2Rad) * keepWidthFromAspect;
  return std::min(2 * std::atan(halfWidth / aspect) / kDeg2Rad, 170.0f);
}

Camera* Camera::main() { return main(CurrentScene()); }

Camera* Camera::main(const Scene& scene) {
  // Asked every frame by the host and by game code (each car as it is set up): the scene keeps its cameras in a
  // list of their own, so a renderer coming or going (a level's pick-ups, a car's copy) costs this nothing.
  Camera* first = nullptr;
  for (Component* found : scene.Watched(IsCamera)) {
    auto* c = static_cast<Camera*>(found);
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject()->CompareTag(kMainCameraTag)) return c;
    if (!first) first = c;
  }
  return first;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, Vector2 screenSize) const {
  Vector3 local = transform()->InverseTransformDirection(world - transform()->position());
  Vector2 half = HalfExtents(DrawnFieldOfView(screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f), screenSize);
  // A point on the camera plane has no projection; keep it finite.
  float depth = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
  float ndcX = local.x / (depth * half.x);
  float ndcY = local.y / (depth * half.y);
  // z is the unclamped local depth. Behind the camera x and y come out mirrored, so check the sign
  // of z before using them.
  return {(ndcX + 1) * 0.5f * screenSize.x, (ndcY + 1) * 0.5f * screenSize.y, local.z};
}

Ray Camera::ScreenPointToRay(Vector2 screen, Vector2 screenSize) const {
  Vector2 half = HalfExtents(DrawnFieldOfView(screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f), screenSize);
  float ndcX = screenSize.x > 0 ? screen.x / screenSize.x * 2 - 1 : 0;
  float ndcY = screenSize.y > 0 ? screen.y / screenSize.y * 2 - 1 : 0;
  Vector3 local{ndcX * half.x, ndcY * half.y, 1};  // on the plane at distance 1
  Quaternion rot = transform()->rotation();
  // local has z = 1, so scaling it by nearClip lands on the near plane for every pixel;
  // normalizing first would put the origins on a sphere.
  return {transform()->position() + rot * (local * nearClip), (rot * local).Normalized()};
}

Vector3 Camera::ScreenToWorldPoint(Vector2 screen, float depth, Vector2 screenSize) const {
  Vector2 half = HalfExtents(DrawnFieldOfView(screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f), screenSize);
  float ndcX = screenSize.x > 0 ? screen.x / screenSize.x * 2 - 1 : 0;
  float ndcY = screenSize.y > 0 ? screen.y / screenSize.y * 2 - 1 : 0;
  // Left unnormalized because depth runs along the forward axis, matching the z of
  // WorldToScreenPoint.
  return transform()->position() + transform()->rotation() * (Vector3{ndcX * half.x, ndcY * half.y, 1} * depth);
}

}  // namespace gd
