/*
 * Finds the renderer that carries a car's paint, compares colours as points in red, green and
 * blue, and tints every matching part. Repaint notes each old tint in the caller's list before
 * writing over it, and UndoRepaint plays that list back and empties it. The list holds bare
 * renderer pointers, so it must be undone while those parts still exist.
 */
#include "game/racing/CarPaint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/base/QuillExtensionMethods.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace game {

namespace {

// An inactive "Body", or one without a renderer, is passed over and the search goes on. Null means
// none was found: BodyPaint then answers white and Repaint changes nothing.
gd::Renderer* BodyRenderer(const gd::Transform& car) {
  for (gd::Transform* part : QuillExtensionMethods::GetSubChilds(&car)) {
    if (part->gameObject()->name() != "Body" || !part->gameObject()->activeInHierarchy()) continue;
    if (auto* renderer = part->gameObject()->GetComponent<gd::Renderer>()) return renderer;
  }
  return nullptr;
}

bool SameColor(gd::Color a, gd::Color b) {
  return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f && std::fabs(a.b - b.b) < 1e-3f;
}

}  // namespace

gd::Color BodyPaint(const gd::Transform& car) {
  const gd::Renderer* body = BodyRenderer(car);
  return body ? body->drawColor() : gd::Color::White();
}

float PaintDistance(gd::Color a, gd::Color b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return std::sqrt(dr * dr + dg * dg + db * db);
}

gd::Color DistinctPaint(const std::vector<gd::Color>& paints, const std::vector<gd::Color>& avoid) {
  gd::Color best = paints.empty() ? gd::Color::White() : paints.front();
  // Below any real distance, so the first paint that is too close still becomes the best so far.
  // With `avoid` empty, `nearest` stays infinite and the first paint is returned at once.
  float bestNearest = -1;
  for (gd::Color paint : paints) {
    float nearest = std::numeric_limits<float>::infinity();
    for (gd::Color other : avoid) nearest = std::min(nearest, PaintDistance(paint, other));
    if (nearest >= kDistinctPaint) return paint;
    if (nearest > bestNearest) {
      bestNearest = nearest;
      best = paint;
    }
  }
  return best;
}

void Repaint(gd::Transform& car, gd::Color paint, PaintUndo& undo) {
  const gd::Renderer* body = BodyRenderer(car);
  if (!body) return;
  // A copy, because the loop also retints the body itself; comparing with its live colour would
  // stop matching the parts after it.
  const gd::Color authored = body->color;
  for (gd::Transform* part : QuillExtensionMethods::GetSubChilds(&car)) {
    if (!part->gameObject()->activeInHierarchy()) continue;
    auto* renderer = part->gameObject()->GetComponent<gd::Renderer>();
    if (!renderer || !SameColor(renderer->color, authored)) continue;
    undo.emplace_back(renderer, renderer->color);
    // The drawn colour is the material's times the tint: divide the material out so the paint shows as given.
    const gd::Material* material = renderer->sharedMaterial();
    const gd::Color base = material ? material->color : gd::Color::White();
    // A wanted 0.3 over a material's 0.6 gives a tint of 0.5. A wanted 0.8 over 0.4 is capped at
    // 1, and a channel near 0 is not divided by.
    auto over = [](float want, float have) { return have > 1e-3f ? std::min(want / have, 1.0f) : want; };
    renderer->color = {over(paint.r, base.r), over(paint.g, base.g), over(paint.b, base.b), renderer->color.a};
  }
}

void UndoRepaint(PaintUndo& undo) {
  // Backwards, so a part changed twice gets its first colour back.
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) it->first->color = it->second;
  undo.clear();
}

}  // namespace game
