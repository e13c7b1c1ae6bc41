/*
 * Reads and sets positions through one pair of functions that choose the UI or the world case by
 * whether the object has a RectTransform.
 */
#include "game/ui/UiPoints.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace game {

gd::Vector3 PointOf(const gd::GameObject& object) {
  if (const auto* rect = object.GetComponent<gd::RectTransform>()) {
    gd::Vector2 p = rect->pivotPosition();
    return {p.x, p.y, 0};
  }
  return object.transform().position();
}

void PlaceAt(gd::GameObject& object, gd::Vector3 point) {
  if (auto* rect = object.GetComponent<gd::RectTransform>()) {
    gd::Vector2 p = rect->pivotPosition();
    // Shifts by the difference: a pivot at x 100 sent to 130 adds 30.
    rect->anchoredPosition += gd::Vector2{point.x - p.x, point.y - p.y};
    return;
  }
  object.transform().SetPosition(point);
}

}  // namespace game
