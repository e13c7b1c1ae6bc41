#include "platform/render/gl/UiDrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Joystick.h"
#include "platform/render/gl/Font.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace gd::gl {
namespace {

Color Faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// Whether `image` is the target graphic of a button (on its object or the one above) that cannot be pressed now:
// it is drawn dimmed, so a disabled arrow looks disabled.
bool ShowsDisabled(const GameObject& object, const Image* image) {
  for (const Transform* t = &object.transform(); t; t = t == &object.transform() ? t->parent() : nullptr)
    if (const Selectable* s = t->gameObject()->GetComponent<Selectable>(); s && s->targetGraphic == image)
      return !s->interactable;
  return false;
}

}  // namespace

Rect GlyphBounds(const std::vector<GlyphQuad>& glyphs) {
  Vector2 lo = glyphs.front().min, hi = glyphs.front().max;
  for (const GlyphQuad& g : glyphs) {
    lo = {std::min(lo.x, g.min.x), std::min(lo.y, g.min.y)};
    hi = {std::max(hi.x, g.max.x), std::max(hi.y, g.max.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

namespace {

float OwnGroupAlpha(const GameObject& object) {
  float alpha = 1;
  for (CanvasGroup* g : object.GetComponents<CanvasGroup>())
    if (g->enabled()) alpha *= g->alpha;
  return alpha;
}

// A background that reaches an edge of the safe area goes on to the screen's edge, so the strip under a notch or a
// gesture bar is not left bare; controls (anything selectable) stay inside.
void BleedToScreen(Vector2& min, Vector2& max, const Rect& safe, Vector2 screen) {
  constexpr float kTouching = 0.5f;
  if (min.x <= safe.xMin() + kTouching) min.x = std::min(min.x, 0.0f);
  if (min.y <= safe.yMin() + kTouching) min.y = std::min(min.y, 0.0f);
  if (max.x >= safe.xMax() - kTouching) max.x = std::max(max.x, screen.x);
  if (max.y >= safe.yMax() - kTouching) max.y = std::max(max.y, screen.y);
}

}  // namespace

void UiDrawList::Build(const Scene& scene, Vector2 screenSize, const Font* font) {
  _vertices.clear();
  _batches.clear();
  _texts.clear();
  _buttons.clear();
  _panels.clear();
  _font = font;
  _screen = screenSize;
  _safe = CurrentSafeArea();
  _insets = _safe.x > 0 || _safe.y > 0 || _safe.width < screenSize.x || _safe.height < screenSize.y;
  std::vector<Canvas*> canvases;
  for (Canvas* c : scene.FindObjectsOfType<Canvas>())
    if (c->isRootCanvas()) canvases.push_back(c);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  for (Canvas* c : canvases) {
    // Groups above the canvas fade it too.
    float alpha = 1;
    for (const Transform* t = c->transform()->parent(); t; t = t->parent()) alpha *= OwnGroupAlpha(*t->gameObject());
    Visit(*c->gameObject(), alpha, {});
  }
}

void UiDrawList::Visit(const GameObject& object, float parentAlpha, Vector2 offset) {
  if (!object.activeInHierarchy()) return;
  float alpha = parentAlpha * OwnGroupAlpha(object);
  if (alpha <= 0) return;
  const RectTransform* rt = object.GetComponent<RectTransform>();
  Vector2 childOffset = offset;
  bool drawOwnImage = true;

  // A pressed joystick is drawn where the finger first touched, its handle moved by the deflection.
  if (const Joystick* stick = object.GetComponent<Joystick>(); stick && stick->isActiveAndEnabled() && rt) {
    if (stick->pressed()) {
      Rect r = rt->screenRect();
      offset = stick->center() - r.center();
      childOffset = offset + stick->handleOffset() * rt->scaleFactor();
    }
    drawOwnImage = stick->backgroundVisible;
  }

  if (rt) {
    Rect r = rt->screenRect();
    Vector2 min = r.min() + offset, max = r.max() + offset;
    const Image* image = object.GetComponent<Image>();
    if (image && image->enabled() && drawOwnImage && image->color.a * alpha > 0) {
      Color color = Faded(image->color, alpha);
      if (ShowsDisabled(object, image)) color = {color.r * 0.55f, color.g * 0.55f, color.b * 0.55f, color.a * 0.45f};
      if (_insets && image->type == ImageType::Simple && !object.GetComponent<Selectable>())
        BleedToScreen(min, max, _safe, _screen);
      if (color.a >= 0.95f) _panels.push_back({min.x, min.y, max.x - min.x, max.y - min.y});
      UiTexture texture = image->sprite.empty() ? UiTexture::White : UiTexture::Sprite;
      float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
      if (image->type == ImageType::Simple || fill >= 1) {
        Rectangle(min, max, {0, 0}, {1, 1}, color, texture, image->sprite);
      } else if (fill > 0 && image->fillMethod == FillMethod::Horizontal) {
        Rectangle(min, {min.x + (max.x - min.x) * fill, max.y}, {0, 0}, {fill, 1}, color, texture, image->sprite);
      } else if (fill > 0 && image->fillMethod == FillMethod::Vertical) {
        Rectangle(min, {max.x, min.y + (max.y - min.y) * fill}, {0, 1 - fill}, {1, 1}, color, texture, image->sprite);
      } else if (fill > 0) {
        // Radial: a fan from the centre, clockwise from the top.
        Vector2 c = (min + max) * 0.5f, half = (max - min) * 0.5f;
        auto at = [&](float turn) {
          float a = turn * 2 * kPi;
          // The point on the rect's edge in direction a (0 = up, clockwise).
          float dx = std::sin(a), dy = std::cos(a);
          float k = 1 / std::max(std::fabs(dx), std::fabs(dy));
          Vector2 p{c.x + dx * k * half.x, c.y + dy * k * half.y};
          Vector2 uv{(p.x - min.x) / (max.x - min.x), 1 - (p.y - min.y) / (max.y - min.y)};
          return UiVertex{p, uv, color};
        };
        UiVertex centre{c, {0.5f, 0.5f}, color};
        int steps = std::max(1, static_cast<int>(std::ceil(fill * 64)));
        for (int i = 0; i < steps; ++i)
          Triangle(centre, at(fill * static_cast<float>(i) / static_cast<float>(steps)),
                   at(fill * static_cast<float>(i + 1) / static_cast<float>(steps)), texture, image->sprite);
      }
    }
    min = r.min() + offset;  // the bleed is the image's alone: text and buttons keep the laid-out rect
    max = r.max() + offset;
    const Text* text = object.GetComponent<Text>();
    if (text && text->enabled() && _font && !text->text.empty() && text->color.a * alpha > 0) {
      // Text grows with its element's displayed scale (a punched label) as well as with the canvas.
      float size = text->fontSize * rt->scaleFactor();
      if (Rect laid = rt->rect(); laid.width > 0) size *= r.width / (laid.width * rt->scaleFactor());
      std::vector<GlyphQuad> glyphs;
      _font->Layout(text->text, size, text->alignment, {min.x, min.y, max.x - min.x, max.y - min.y}, glyphs);
      Color color = Faded(text->color, alpha);
      if (!glyphs.empty()) _texts.push_back({&object, text->text, GlyphBounds(glyphs), color, false});
      if (_drawText)
        for (const GlyphQuad& g : glyphs) Rectangle(g.min, g.max, g.uvMin, g.uvMax, color, UiTexture::Font, {});
    }
    if (const Selectable* button = object.GetComponent<Selectable>(); button && button->isActiveAndEnabled())
      _buttons.push_back({&object, Rect{min.x, min.y, max.x - min.x, max.y - min.y}, button->IsInteractable()});
  }
  for (const Transform* child : object.transform().children()) Visit(*child->gameObject(), alpha, childOffset);
}

void UiDrawList::Rectangle(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color, UiTexture texture,
                           const std::string& sprite) {
  // uv v runs down: the rect's top edge (max.y) takes uvMin.y.
  UiVertex bl{{min.x, min.y}, {uvMin.x, uvMax.y}, color}, br{{max.x, min.y}, {uvMax.x, uvMax.y}, color};
  UiVertex tr{{max.x, max.y}, {uvMax.x, uvMin.y}, color}, tl{{min.x, max.y}, {uvMin.x, uvMin.y}, color};
  Triangle(bl, br, tr, texture, sprite);
  Triangle(bl, tr, tl, texture, sprite);
}

void UiDrawList::Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, UiTexture texture,
                          const std::string& sprite) {
  _vertices.insert(_vertices.end(), {a, b, c});
  Batch(texture, sprite, 3);
}

void UiDrawList::Batch(UiTexture texture, const std::string& sprite, int vertices) {
  if (_batches.empty() || _batches.back().texture != texture ||
      (texture == UiTexture::Sprite && _batches.back().sprite != sprite)) {
    UiBatch b;
    b.texture = texture;
    if (texture == UiTexture::Sprite) b.sprite = sprite;
    b.firstVertex = static_cast<int>(_vertices.size()) - vertices;
    _batches.push_back(std::move(b));
  }
  _batches.back().vertexCount += vertices;
}

}  // namespace gd::gl
