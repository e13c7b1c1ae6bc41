// The layout of a UI element: anchors and pivot as fractions of the parent's rect, an anchored position and a size
// delta in canvas pixels. Canvas space has its origin at the bottom-left of the canvas, y up.
//
//   anchor box   = parent.min + anchorMin * parent.size  ..  parent.min + anchorMax * parent.size
//   size         = anchor box size + sizeDelta
//   pivot point  = anchor box min + anchor box size * pivot + anchoredPosition
//   rect.min     = pivot point - pivot * size
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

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

// Equal to the bit: a kept result is reused only when it would come out exactly the same (0 and -0 differ).
template <class T>
bool SameBits(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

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

  // While one lives, no element's layout inputs may change (a pass that only reads rects: a hit test, a draw
  // list): each element then checks its kept rects once, not once for every element under it that is asked.
  class ReadOnlyPass {
   public:
    ReadOnlyPass() : _outer(s_pass) { s_pass = ++s_lastPass; }
    ~ReadOnlyPass() { s_pass = _outer; }
    ReadOnlyPass(const ReadOnlyPass&) = delete;
    ReadOnlyPass& operator=(const ReadOnlyPass&) = delete;

   private:
    std::uint64_t _outer;
  };

 private:
  friend class Canvas;
  // The computed rects are kept (taps and the UI's drawing ask for them many times a frame, and each answer walks up
  // the parents) and worked out again only when an input changed: this element's fields, its rect's source above
  // (its stamp), the parents and UI kinds found on the way up, or a local pose on the chain (for the shown rect).
  struct Cache {
    std::uint64_t checkedInPass = 0;  // the read-only pass in which this cache was last found up to date
    // Found by a walk up the parents; kept while every parent is the same and no UI kind came or went.
    std::uint64_t watched = 0;            // the scene's watched version at the walk; 0: never walked
    std::vector<const Transform*> path;   // the parents at the walk, nearest first
    const RectTransform* upRect = nullptr;  // what lays this element out: the nearest element above,
    const Canvas* upCanvas = nullptr;       // or a canvas without a rect transform above, or (neither) the screen
    Canvas* ownRoot = nullptr;              // this object is a root canvas: its rect is the canvas's
    Canvas* top = nullptr;                  // the root canvas this element is drawn on
    bool upCanvasRoot = false;  // upCanvas is a root canvas
    bool cacheable = false;     // this is its object's rect transform (only the first one is laid out as such)
    bool chained = false;       // every element the shown rect composes lies on the upRect chain
    // The laid-out rect and what it was computed from.
    bool laid = false;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect parentRect;
    Rect rect;
    Vector2 pivotPosition;
    std::uint64_t rectStamp = 0;   // moves on whenever `rect` is computed
    std::uint64_t chainStamp = 0;  // the largest stamp of this rect and the rects and canvases above it
    // The shown rect and what it was computed from.
    bool shown = false;
    std::uint64_t shownInPass = 0;  // the read-only pass in which `displayed` was last found up to date
    std::uint64_t shownChain = 0;  // the transform's chain version
    std::uint64_t shownStamp = 0;  // chainStamp
    Rect displayed;
  };
  // Brings the cache up to date; false when this element cannot keep one (then the rects are computed as asked).
  bool Refresh() const;
  void Relink() const;
  bool PathHolds() const;
  Rect LaidOutIn(const Rect& parent) const;
  Rect ShownUncached() const;
  static inline std::uint64_t s_lastStamp = 0;  // one clock for rects and canvases, so stamps only grow
  static inline std::uint64_t s_pass = 0;       // the read-only pass running, or 0
  static inline std::uint64_t s_lastPass = 0;
  mutable Cache _cache;
};

// The rect that `object`'s RectTransform is laid out in: the nearest ancestor's rect, a root canvas, or the screen.
Rect ParentRectOf(const GameObject& object);

}  // namespace gd
