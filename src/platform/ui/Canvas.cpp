/*
 * Works out how large a canvas is and how its units map to pixels, and answers what canvases and
 * canvas groups inherit from the objects above them. Screen size and insets come from the current
 * engine's input, become a safe rectangle, then a scale factor, and are cached per canvas in _fit.
 * The scale and rectangle getters both go through that cache, while the parent walks cache
 * nothing.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/engine/Current.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"

namespace gd {

Vector2 CurrentScreenSize() {
  if (!HasCurrentEngine()) return {Input::kDefaultScreenWidth, Input::kDefaultScreenHeight};
  const Input& in = CurrentInput();
  return {static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())};
}

Rect CurrentSafeArea() {
  const Vector2 screen = CurrentScreenSize();
  if (!HasCurrentEngine()) return {0, 0, screen.x, screen.y};
  const SafeInsets& in = CurrentInput().safeInsets();
  const auto left = static_cast<float>(in.left), bottom = static_cast<float>(in.bottom);
  const float width = screen.x - left - static_cast<float>(in.right);
  const float height = screen.y - bottom - static_cast<float>(in.top);
  // Insets that leave less than half of either dimension are ignored altogether: 300 left and 250
  // right on a 1000-wide screen leave 450, so the full screen is returned.
  if (width < screen.x * 0.5f || height < screen.y * 0.5f) return {0, 0, screen.x, screen.y};
  return {left, bottom, width, height};
}

float Canvas::ComputeScaleFactor(const Rect& safe) const {
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return 1.0f;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  const Vector2 screen{safe.width, safe.height};
  // Blending logarithms makes doubling and halving cancel out: ratios 2 and 0.5 at match 0.5 give
  // logs 1 and -1, hence scale 1, where a plain average gives 1.25.
  float logWidth = std::log2(screen.x / referenceResolution.x);
  float logHeight = std::log2(screen.y / referenceResolution.y);
  return std::exp2(mathf::Lerp(logWidth, logHeight, mathf::Clamp01(matchWidthOrHeight)));
}

const Canvas::Fit& Canvas::Fitted() const {
  Fit& f = _fit;
  // Within one nonzero pass the first answer stands, so a setting changed mid-pass shows only
  // after it. Outside a pass the inputs are compared on each call.
  if (RectTransform::s_pass && f.checkedInPass == RectTransform::s_pass) return f;
  f.checkedInPass = RectTransform::s_pass;
  const Rect safe = CurrentSafeArea();
  if (f.known && SameBits(f.safe, safe) && f.scaleMode == scaleMode &&
      SameBits(f.referenceResolution, referenceResolution) && SameBits(f.matchWidthOrHeight, matchWidthOrHeight))
    return f;
  const float s = ComputeScaleFactor(safe);
  const Rect r{safe.x / s, safe.y / s, safe.width / s, safe.height / s};
  // The stamp moves only when the resulting scale or rectangle differs, so changed inputs with the
  // same result keep the old one. This must precede the assignment below, which overwrites the
  // values compared.
  if (!f.known || !SameBits(f.scale, s) || !SameBits(f.rect, r)) f.stamp = ++RectTransform::s_lastStamp;
  f = {true, scaleMode, referenceResolution, matchWidthOrHeight, safe, s, r, f.stamp, f.checkedInPass};
  return f;
}

float Canvas::scaleFactor() const { return Fitted().scale; }

Rect Canvas::rect() const { return Fitted().rect; }

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  // No early exit: each canvas found replaces the last, leaving the outermost.
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  return root;
}

void Canvas::OnEnable() { EventSystem::Install(gameObject()->scene(), CurrentInput()); }

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
  // Nested groups multiply, the object's own included: 0.5 under 0.5 gives 0.25. Disabled groups
  // are skipped.
  float alpha = 1;
  for (const Transform* t = &object.transform(); t; t = t->parent())
    for (const auto& c : t->gameObject()->components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled()) alpha *= g->alpha;
  return alpha;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
  // One enabled, non-interactable group at any level blocks the object; a group nearer to it
  // cannot lift that.
  for (const Transform* t = &object.transform(); t; t = t->parent())
    for (const auto& c : t->gameObject()->components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->interactable) return false;
  return true;
}

}  // namespace gd
