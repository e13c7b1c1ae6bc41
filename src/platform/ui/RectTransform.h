// The layout of a UI element: anchors and pivot as fractions of the parent's rect, an anchored position and a size
// delta in canvas pixels. Canvas space has its origin at the bottom-left of the canvas, y up.
//
//   anchor box   = parent.min + anchorMin * parent.size  ..  parent.min + anchorMax * parent.size
//   size         = anchor box size + sizeDelta
//   pivot point  = anchor box min + anchor box size * pivot + anchoredPosition
//   rect.min     = pivot point - pivot * size
#pragma once

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {

class Canvas;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included.
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};

  // The laid-out rect in canvas pixels. A root canvas's own rect is the whole canvas.
  Rect rect() const;
  // The rect as shown: the local scale (x, y) of this object and of each ancestor applied about its pivot point.
  Rect displayedRect() const;
  // The shown rect in screen pixels.
  Rect screenRect() const;
  bool ContainsScreenPoint(Vector2 screenPoint) const { return screenRect().Contains(screenPoint); }
  // The pivot point in canvas pixels.
  Vector2 pivotPosition() const;

  // The root canvas this element is drawn on; nullptr when it is on none.
  Canvas* canvas() const;
  // Screen pixels per canvas pixel (1 when on no canvas).
  float scaleFactor() const;

  // Point anchors at `anchor` with the pivot there too: the element sits at anchoredPosition with size sizeDelta.
  void SetPointAnchors(Vector2 anchor);
  // Stretches over the parent's rect, inset by the given edges.
  void SetStretch(float left, float bottom, float right, float top);
};

// The rect that `object`'s RectTransform is laid out in: the nearest ancestor's rect, a root canvas, or the screen.
Rect ParentRectOf(const GameObject& object);

}  // namespace gd
