/*
 * Composes, projects and applies the 4x4 transforms that take points from object space to the
 * screen. Products apply the right-hand matrix first, so projection * view * model reads from
 * right to left. The builders write translation into the fourth column, and only the perspective
 * matrix makes w depend on the point.
 */
#include "platform/render/gl/Mat4.h"

#include <cmath>

namespace gd::gl {

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

Vector3 Mat4::TransformPoint(Vector3 p) const {
  float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
  float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
  float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
  float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
  // Skips the divide at w = 0, where the point has no finite image, and returns x, y, z undivided.
  return w != 0 && w != 1 ? Vector3{x / w, y / w, z / w} : Vector3{x, y, z};
}

Mat4 Mat4::TRS(Vector3 position, Quaternion q, Vector3 s) {
  Vector3 right = q * Vector3::Right() * s.x;
  Vector3 up = q * Vector3::Up() * s.y;
  Vector3 fwd = q * Vector3::Forward() * s.z;
  Mat4 r;
  r.m = {right.x, right.y, right.z, 0, up.x,       up.y,       up.z,       0,
         fwd.x,   fwd.y,   fwd.z,   0, position.x, position.y, position.z, 1};
  return r;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float n, float f) {
  float t = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
  Mat4 r;
  // Clears the default identity: a 1 left in the corner would make w = z + 1.
  r.m = {};
  r.at(0, 0) = t / aspect;
  r.at(1, 1) = t;
  // The world looks down +z, so z_camera is the distance in front; w = +z.
  r.at(2, 2) = (f + n) / (f - n);
  // With n = 1 and f = 3, z = 1 gives (2 - 3) / 1 = -1 and z = 3 gives (6 - 3) / 3 = 1.
  r.at(2, 3) = -2 * f * n / (f - n);
  r.at(3, 2) = 1;
  return r;
}

Mat4 Mat4::View(Vector3 position, Quaternion rotation) {
  Quaternion inv = Quaternion::Inverse(rotation.Normalized());
  Vector3 right = inv * Vector3::Right();
  Vector3 up = inv * Vector3::Up();
  Vector3 fwd = inv * Vector3::Forward();
  Mat4 r;
  r.m = {right.x, right.y, right.z, 0, up.x, up.y, up.z, 0, fwd.x, fwd.y, fwd.z, 0, 0, 0, 0, 1};
  // The camera's position is rotated too, because the translation applies after the rotation.
  Vector3 t = inv * position;
  r.at(0, 3) = -t.x;
  r.at(1, 3) = -t.y;
  r.at(2, 3) = -t.z;
  return r;
}

Mat4 Mat4::Ortho(float width, float height) {
  Mat4 r;
  r.at(0, 0) = 2 / width;
  r.at(1, 1) = 2 / height;
  r.at(2, 2) = -1;
  r.at(0, 3) = -1;
  r.at(1, 3) = -1;
  return r;
}

}  // namespace gd::gl
