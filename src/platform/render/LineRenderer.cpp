/*
 * Bounds-checked access to the points of a line. Bad input is logged with the object's name and
 * then given a harmless result: a negative count becomes 0, a bad read gives the origin and a bad
 * write is dropped.
 */
#include "platform/render/LineRenderer.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace gd {
namespace {
void IndexError(const LineRenderer& line, const char* op, int index) {
  std::string name = line.gameObject() ? line.gameObject()->name() : std::string("?");
  Log::Error("LineRenderer on \"" + name + "\": " + op + " index " + std::to_string(index) + " is outside 0.." +
             std::to_string(line.positionCount() - 1) + "; set positionCount first");
}
}  // namespace

void LineRenderer::SetPositionCount(int count) {
  if (count < 0) {
    std::string name = gameObject() ? gameObject()->name() : std::string("?");
    Log::Error("LineRenderer on \"" + name + "\": SetPositionCount(" + std::to_string(count) +
               "): a count cannot be negative; using 0");
    count = 0;
  }
  // Copied out before the resize changes the list. Growing A, B to four points gives A, B, B, B;
  // shrinking ignores the fill.
  Vector3 fill = _points.empty() ? Vector3::Zero() : _points.back();
  _points.resize(static_cast<std::size_t>(count), fill);
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) {
    IndexError(*this, "GetPosition", index);
    return Vector3::Zero();
  }
  return _points[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 point) {
  // The test runs on the signed index, as the cast below would turn -1 into a huge offset.
  if (index < 0 || index >= positionCount()) {
    IndexError(*this, "SetPosition", index);
    return;
  }
  _points[static_cast<std::size_t>(index)] = point;
}

}  // namespace gd
