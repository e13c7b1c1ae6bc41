/*
 * Turns a stored 0..1 scroll position into a vertical shift of the content.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace gd {

void ScrollRect::SetVerticalNormalizedPosition(float value) {
  _vertical = mathf::Clamp01(value);
  Apply();
}

void ScrollRect::Apply() {
  const RectTransform* view = viewport ? viewport : GetComponent<RectTransform>();
  if (!content || !view) return;
  Rect c = content->rect();
  Rect v = view->rect();
  float hidden = c.height - v.height;
  float top = v.yMax() + (hidden > 0 ? (1.0f - _vertical) * hidden : 0.0f);
  // Content 300 tall in a view of 100 at position 0.25 puts its top 0.75 * 200 = 150 above the
  // view's top.
  content->anchoredPosition.y += top - c.yMax();
}

}  // namespace gd
