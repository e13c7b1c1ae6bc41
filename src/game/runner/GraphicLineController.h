// Decoration for a polyline: on its first frame the line collapses onto its first point, then grows back point by
// point along its authored shape, whole after (n - 1) / n of `duration` (n points; each segment gets
// duration / n). A line with fewer than two points is left as it is.
#pragma once

#include <vector>

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"
#include "platform/time/Routine.h"

namespace gd {
class LineRenderer;
}

namespace game {

class GraphicLineController : public gd::Component {
 public:
  void Start() override;

  // Resumes once per frame until the line is whole.
  gd::Routine AnimateLine();

  float duration = 1;  // seconds for the whole line, set in the editor

 private:
  gd::LineRenderer* _lineRenderer = nullptr;
  std::vector<gd::Vector3> _linePoints;  // the authored shape, copied once
  int _pointsCount = 0;
};

}  // namespace game
