// A polyline through a list of points, drawn as a flat strip of `width`.
#pragma once

#include <vector>

#include "platform/math/Vector.h"
#include "platform/render/Renderer.h"

namespace gd {

class LineRenderer : public Renderer {
 public:
  int positionCount() const { return static_cast<int>(_points.size()); }
  // Grows with copies of the last point (or the origin), or drops points from the end.
  void SetPositionCount(int count);
  // Out-of-range indices log an error; GetPosition then gives the origin.
  Vector3 GetPosition(int index) const;
  void SetPosition(int index, Vector3 point);
  const std::vector<Vector3>& points() const { return _points; }
  void SetPositions(std::vector<Vector3> points) { _points = std::move(points); }

  float width = 0.1f;
  bool useWorldSpace = true;  // false: points are in the object's local space
  bool loop = false;          // joins the last point back to the first

 private:
  std::vector<Vector3> _points;
};

}  // namespace gd
