// Column-major 4x4 matrices for the GL backend (the layout GLSL expects), and the camera matrices.
#pragma once

#include <array>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace gd::gl {

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[column * 4 + row]

  float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
  const float* data() const { return m.data(); }

  Mat4 operator*(const Mat4& o) const;
  Vector3 TransformPoint(Vector3 p) const;

  static Mat4 Identity() { return {}; }
  // Translation * rotation * scale: the pose of an object in the world.
  static Mat4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  // Right-handed clip space from a left-handed world (x right, y up, z forward), as GL wants: depth -1..1.
  static Mat4 Perspective(float fovYDegrees, float aspect, float nearClip, float farClip);
  // World to camera space for a camera at `position` looking along rotation * +z.
  static Mat4 View(Vector3 position, Quaternion rotation);
  // Pixels (origin bottom-left) to clip space.
  static Mat4 Ortho(float width, float height);
};

}  // namespace gd::gl
