// A perspective camera looking along its transform's forward (+z) axis, and the choice of the main camera.
//
// Screen coordinates are pixels with the origin at the bottom-left corner, x to the right and y up.
#pragma once

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {

class Scene;

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  // The enabled camera on an active object tagged "MainCamera", else the first enabled camera; nullptr if none.
  static Camera* main();  // in the current engine's scene
  static Camera* main(const Scene& scene);

  // x, y in pixels; z is the distance in front of the camera along its forward axis (negative: behind it).
  Vector3 WorldToScreenPoint(Vector3 world, Vector2 screenSize) const;
  // The ray from the near plane through the pixel `screen`.
  Ray ScreenPointToRay(Vector2 screen, Vector2 screenSize) const;
  // The world point under the pixel at `depth` in front of the camera (the inverse of WorldToScreenPoint).
  Vector3 ScreenToWorldPoint(Vector2 screen, float depth, Vector2 screenSize) const;

  // The vertical field of view drawn on a screen of `aspect` (width / height): `fieldOfView`, widened on screens
  // narrower than `keepWidthFromAspect` so that they show as much across as that shape does.
  float DrawnFieldOfView(float aspect) const;

  float fieldOfView = 60;  // vertical, degrees
  // 0: the vertical field of view holds on every shape. Above 0 (e.g. 9 / 16): the width seen at that aspect holds
  // on narrower screens, so a tall phone sees more above and below instead of less at the sides.
  float keepWidthFromAspect = 0;
  float nearClip = 0.3f;
  float farClip = 1000;
  Color clearColor{0.19f, 0.30f, 0.47f, 1};
};

}  // namespace gd
