#include "game/runner/GraphicLineController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace game {
namespace {

bool SamePoint(gd::Vector3 a, gd::Vector3 b) { return (a - b).SqrMagnitude() < 1e-10f; }

// A blend that counts as the end point is the end point itself, so each segment ends exactly on its authored
// point and the finished line is the authored one, not a rounding away from it.
gd::Vector3 Blend(gd::Vector3 a, gd::Vector3 b, float t) {
  gd::Vector3 p = a + (b - a) * t;
  return t >= 1 || SamePoint(p, b) ? b : p;
}

double Now() { return gd::CurrentTime().time; }

}  // namespace

void GraphicLineController::Start() {
  _lineRenderer = GetComponent<gd::LineRenderer>();
  if (!_lineRenderer) {
    gd::Log::Error("GraphicLineController on '" + gameObject()->name() +
                   "': no LineRenderer on the object; add one, or remove the controller");
    return;
  }
  _pointsCount = _lineRenderer->positionCount();
  _linePoints = _lineRenderer->points();
  StartRoutine(AnimateLine());
}

gd::Routine GraphicLineController::AnimateLine() {
  if (_pointsCount < 2) co_return;
  // Per point, not per segment: the authored pacing.
  float segmentDuration = duration / static_cast<float>(_pointsCount);
  for (int i = 0; i < _pointsCount - 1; ++i) {
    gd::Vector3 from = _linePoints[i];
    gd::Vector3 to = _linePoints[i + 1];
    double startTime = Now();
    gd::Vector3 moving = from;
    while (!SamePoint(moving, to)) {
      float fraction = segmentDuration > 0 ? static_cast<float>((Now() - startTime) / segmentDuration) : 1.0f;
      moving = Blend(from, to, std::clamp(fraction, 0.0f, 1.0f));
      for (int j = i + 1; j < _pointsCount; ++j) _lineRenderer->SetPosition(j, moving);
      co_await gd::NextFrame{};
    }
  }
}

}  // namespace game
