/*
 * Works out where a UI element lies in three steps: laid out in canvas pixels, scaled as it is
 * shown, and converted to screen pixels. Every query goes through Refresh, directly or through
 * another query; Refresh brings the elements above up to date first and lays this one out again
 * only when an input differs. Stamps drawn from one growing counter carry a change down to the
 * elements below, which is how displayedRect knows its kept result is stale. When Refresh returns
 * false, the same values are computed by walking the parents.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiKinds.h"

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

Rect ScreenRect() {
  Vector2 screen = CurrentScreenSize();
  return {0, 0, screen.x, screen.y};
}

// p -> a * p + b per axis, from the composed scales, applied to a laid-out rect.
Rect Scaled(const Rect& r, Vector2 a, Vector2 b) {
  float x0 = a.x * r.xMin() + b.x, x1 = a.x * r.xMax() + b.x;
  float y0 = a.y * r.yMin() + b.y, y1 = a.y * r.yMax() + b.y;
  // A negative scale swaps the edges, hence min and abs: with a.x = -1 and b.x = 200, a rect from
  // 50 to 150 gives x0 = 150 and x1 = 50, so x is 50 and the width 100.
  return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

}  // namespace

Rect ParentRectOf(const GameObject& object) {
  for (Transform* t = object.transform().parent(); t; t = t->parent()) {
    GameObject* o = t->gameObject();
    // The rect transform is tried before the canvas, so a nested canvas that has one counts with
    // its laid-out rect. Relink picks its source in the same order.
    if (auto* r = o->GetComponent<RectTransform>()) return r->rect();
    if (auto* c = o->GetComponent<Canvas>()) return c->rect();
  }
  return ScreenRect();
}

bool RectTransform::PathHolds() const {
  const Transform* t = transform()->parent();
  for (const Transform* p : _cache.path) {
    if (t != p) return false;
    t = t->parent();
  }
  // Parents left over mean the chain has grown at its top since the walk.
  return t == nullptr;
}

void RectTransform::Relink() const {
  Cache& c = _cache;
  const GameObject& self = *gameObject();
  const Scene& scene = self.scene();
  scene.Watch(IsUiKind);
  c.watched = scene.watchedVersion();
  c.path.clear();
  c.upRect = nullptr;
  c.upCanvas = nullptr;
  c.ownRoot = nullptr;
  c.upCanvasRoot = false;
  // The sources above may be other objects now, so neither kept rect may be reused.
  c.laid = c.shown = false;
  c.cacheable = self.GetComponent<RectTransform>() == this;
  Canvas* here = self.GetComponent<Canvas>();
  Canvas* top = here;
  bool found = false;
  // The walk goes on to the top even after the layout source is found, because a canvas higher up
  // still decides `top` and whether upCanvas is a root.
  for (const Transform* t = self.transform().parent(); t; t = t->parent()) {
    c.path.push_back(t);
    const GameObject& o = *t->gameObject();
    Canvas* canvas = o.GetComponent<Canvas>();
    if (canvas) top = canvas;
    if (found) {
      if (canvas) c.upCanvasRoot = false;
      continue;
    }
    if (const auto* r = o.GetComponent<RectTransform>()) {
      c.upRect = r;
      found = true;
    } else if (canvas) {
      c.upCanvas = canvas;
      c.upCanvasRoot = true;
      found = true;
    }
  }
  if (here && top == here) c.ownRoot = here;
  c.top = top;
}

bool RectTransform::Refresh() const {
  Cache& c = _cache;
  if (s_pass && c.checkedInPass == s_pass) return true;
  const GameObject* self = gameObject();
  if (!self) return false;
  if (c.watched != self->scene().watchedVersion() || !PathHolds()) Relink();
  if (!c.cacheable) return false;
  Rect parent;
  std::uint64_t above = 0;
  bool chained = true;
  if (c.ownRoot) {
    const Canvas::Fit& fit = c.ownRoot->Fitted();
    parent = fit.rect;
    above = fit.stamp;
  } else if (c.upRect) {
    if (!c.upRect->Refresh()) return false;
    parent = c.upRect->_cache.rect;
    above = c.upRect->_cache.chainStamp;
    chained = c.upRect->_cache.chained;
  } else if (c.upCanvas) {
    const Canvas::Fit& fit = c.upCanvas->Fitted();
    parent = fit.rect;
    above = fit.stamp;
    // Under a nested canvas without a rect transform, elements further up may still scale this
    // one, and the upRect links don't reach them; displayedRect then takes the uncached walk.
    chained = c.upCanvasRoot;
  } else {
    parent = ScreenRect();
  }
  if (!c.laid || !SameBits(parent, c.parentRect) || !SameBits(anchorMin, c.anchorMin) ||
      !SameBits(anchorMax, c.anchorMax) || !SameBits(pivot, c.pivot) ||
      !SameBits(anchoredPosition, c.anchoredPosition) || !SameBits(sizeDelta, c.sizeDelta)) {
    c.rect = c.ownRoot ? parent : LaidOutIn(parent);
    c.pivotPosition = {c.rect.x + pivot.x * c.rect.width, c.rect.y + pivot.y * c.rect.height};
    c.parentRect = parent;
    c.anchorMin = anchorMin;
    c.anchorMax = anchorMax;
    c.pivot = pivot;
    c.anchoredPosition = anchoredPosition;
    c.sizeDelta = sizeDelta;
    c.laid = true;
    c.rectStamp = ++s_lastStamp;
  }
  // A parent can move its pivot point and keep the same rect. This rect is then not laid out
  // again, but the parent's newer stamp still raises chainStamp, so the shown rect is composed
  // afresh.
  c.chainStamp = std::max(c.rectStamp, above);
  c.chained = chained;
  c.checkedInPass = s_pass;
  return true;
}

// For example, in a parent of (0, 0, 1080, 1920) with the default fields, the anchor box is the
// point (540, 960), the size is 100 x 100 and the result is (490, 910, 100, 100).
Rect RectTransform::LaidOutIn(const Rect& parent) const {
  AnchorBox box = AnchorBoxOf(*this, parent);
  Vector2 size = box.size + sizeDelta;
  Vector2 pivotAt{box.min.x + box.size.x * pivot.x + anchoredPosition.x,
                  box.min.y + box.size.y * pivot.y + anchoredPosition.y};
  return {pivotAt.x - pivot.x * size.x, pivotAt.y - pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::rect() const {
  if (Refresh()) return _cache.rect;
  if (Canvas* c = RootCanvasOn(*gameObject())) return c->rect();
  return LaidOutIn(ParentRectOf(*gameObject()));
}

Vector2 RectTransform::pivotPosition() const {
  if (Refresh()) return _cache.pivotPosition;
  Rect r = rect();
  return {r.x + pivot.x * r.width, r.y + pivot.y * r.height};
}

Rect RectTransform::ShownUncached() const {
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
    // Scaling a point q about pv gives s * (q - pv) + pv, with a * p + b put in for q. With pv.x =
    // 100 and s.x = 2, the first step gives a.x = 2 and b.x = -100, so x = 150 lands on 200.
    a = {a.x * s.x, a.y * s.y};
    b = {s.x * (b.x - pv.x) + pv.x, s.y * (b.y - pv.y) + pv.y};
  }
  return Scaled(rect(), a, b);
}

Rect RectTransform::displayedRect() const {
  if (!Refresh() || !_cache.chained) return ShownUncached();
  Cache& c = _cache;
  if (s_pass && c.shownInPass == s_pass) return c.displayed;
  const std::uint64_t chain = transform()->ChainVersion();
  // Can be set before the check below, since both ways out leave `displayed` valid for the rest of
  // the pass.
  c.shownInPass = s_pass;
  // Both are needed: the chain version covers local poses, the stamp covers layout.
  if (c.shown && c.shownChain == chain && c.shownStamp == c.chainStamp) return c.displayed;
  // The same composition as ShownUncached, along the kept links (every one brought up to date by Refresh).
  Vector2 a{1, 1}, b{0, 0};
  for (const RectTransform* r = this; r; r = r->_cache.upRect) {
    if (r->_cache.ownRoot) break;
    Vector3 s = r->transform()->localScale();
    Vector2 pv = r->_cache.pivotPosition;
    a = {a.x * s.x, a.y * s.y};
    b = {s.x * (b.x - pv.x) + pv.x, s.y * (b.y - pv.y) + pv.y};
  }
  c.displayed = Scaled(c.rect, a, b);
  c.shown = true;
  c.shownChain = chain;
  c.shownStamp = c.chainStamp;
  return c.displayed;
}

Rect RectTransform::screenRect() const {
  Rect r = displayedRect();
  float s = scaleFactor();
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

Canvas* RectTransform::canvas() const {
  if (Refresh()) return _cache.top;
  Canvas* c = gameObject()->GetComponentInParent<Canvas>();
  return c ? c->rootCanvas() : nullptr;
}

float RectTransform::scaleFactor() const {
  Canvas* c = canvas();
  return c ? c->scaleFactor() : 1.0f;
}

void RectTransform::SetPointAnchors(Vector2 anchor) { anchorMin = anchorMax = pivot = anchor; }

// In a parent 200 wide, left 10 and right 30 give sizeDelta.x = -40 and anchoredPosition.x = -10:
// a width of 160 centred on 90, so from 10 to 170.
void RectTransform::SetStretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  sizeDelta = {-(left + right), -(bottom + top)};
  anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

}  // namespace gd
