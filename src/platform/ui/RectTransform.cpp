/*
 * Lays out UI elements in canvas pixels from anchors, pivot and size, then applies scaling and
 * converts to screen pixels. rect() asks for the parent's rect, which recurses upward until a root
 * canvas or the bare screen ends it. Local scale plays no part in that layout; displayedRect()
 * adds it afterwards, and screenRect() multiplies the result by the root canvas's scale.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace gd {
namespace {

struct AnchorBox {
  Vector2 min, size;
};

AnchorBox AnchorBoxOf(const RectTransform& r, const Rect& parent) {
  Vector2 lo{parent.x + r.anchorMin.x * parent.width, parent.y + r.anchorMin.y * parent.height};
  Vector2 hi{parent.x + r.anchorMax.x * parent.width, parent.y + r.anchorMax.y * parent.height};
  return {lo, hi - lo};
}

Canvas* RootCanvasOn(const GameObject& object) {
  Canvas* c = object.GetComponent<Canvas>();
  return c && c->isRootCanvas() ? c : nullptr;
}

}  // namespace

Rect ParentRectOf(const GameObject& object) {
  for (Transform* t = object.transform().parent(); t; t = t->parent()) {
    GameObject* o = t->gameObject();
    // Ancestors with neither component are passed over, so plain grouping objects do not affect
    // layout.
    if (auto* r = o->GetComponent<RectTransform>()) return r->rect();
    if (auto* c = o->GetComponent<Canvas>()) return c->rect();
  }
  Vector2 screen = CurrentScreenSize();
  return {0, 0, screen.x, screen.y};
}

Rect RectTransform::rect() const {
  // A root canvas ignores its own anchors and offsets, which also ends the recursion.
  if (Canvas* c = RootCanvasOn(*gameObject())) return c->rect();
  AnchorBox box = AnchorBoxOf(*this, ParentRectOf(*gameObject()));
  Vector2 size = box.size + sizeDelta;
  // Example for one axis: parent width 1000, both anchors and the pivot at 0.5, sizeDelta 200 and
  // anchoredPosition 50 put the pivot at 550, so x is 450 and the width 200.
  Vector2 pivotAt{box.min.x + box.size.x * pivot.x + anchoredPosition.x,
                  box.min.y + box.size.y * pivot.y + anchoredPosition.y};
  return {pivotAt.x - pivot.x * size.x, pivotAt.y - pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::pivotPosition() const {
  Rect r = rect();
  return {r.x + pivot.x * r.width, r.y + pivot.y * r.height};
}

Rect RectTransform::displayedRect() const {
  // Each element scales itself and everything under it about its own pivot: compose p -> a * p + b per axis,
  // from this element up to (not including) the root canvas.
  Vector2 a{1, 1}, b{0, 0};
  for (const Transform* t = &gameObject()->transform(); t; t = t->parent()) {
    GameObject* o = t->gameObject();
    if (RootCanvasOn(*o)) break;
    const RectTransform* r = o->GetComponent<RectTransform>();
    if (!r) continue;
    Vector3 s = t->localScale();
    Vector2 pv = r->pivotPosition();
    a = {a.x * s.x, a.y * s.y};
    // Scaling by 2 about a pivot at 100 turns b = 0 into -100, so 100 stays put and 150 maps to
    // 200.
    b = {s.x * (b.x - pv.x) + pv.x, s.y * (b.y - pv.y) + pv.y};
  }
  Rect r = rect();
  float x0 = a.x * r.xMin() + b.x, x1 = a.x * r.xMax() + b.x;
  float y0 = a.y * r.yMin() + b.y, y1 = a.y * r.yMax() + b.y;
  // A negative scale swaps the edges; min and abs keep the size non-negative.
  return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

Rect RectTransform::screenRect() const {
  Rect r = displayedRect();
  float s = scaleFactor();
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

Canvas* RectTransform::canvas() const {
  Canvas* c = gameObject()->GetComponentInParent<Canvas>();
  return c ? c->rootCanvas() : nullptr;
}

float RectTransform::scaleFactor() const {
  Canvas* c = canvas();
  return c ? c->scaleFactor() : 1.0f;
}

void RectTransform::SetPointAnchors(Vector2 anchor) { anchorMin = anchorMax = pivot = anchor; }

void RectTransform::SetStretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  // With left 10 and right 30 in a parent 100 wide, sizeDelta is -40 and the offset -10, giving a
  // rect from 10 to 70.
  sizeDelta = {-(left + right), -(bottom + top)};
  anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

}  // namespace gd
