// Where a UI element or a 3D object is, in one space per kind: a UI element's pivot point in canvas pixels
// (z 0), a plain object's world position. The money burst flies its icons between such points.
#pragma once

#include "platform/math/Vector.h"

namespace gd {
class GameObject;
}

namespace game {

gd::Vector3 PointOf(const gd::GameObject& object);
// Moves the object so PointOf(object) becomes `point` (a UI element keeps its anchors and moves its position).
void PlaceAt(gd::GameObject& object, gd::Vector3 point);

}  // namespace game
