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
#include "platform/ui/UiKinds.h"

namespace gd::gl {
namespace {

Color Faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// The first of each kind, as GetComponent finds it, and the product of the enabled groups' alphas in their order,
// found in one pass over the object's components (UiKindsOf): each GetComponent was a dynamic_cast over all of
// them, several per object per frame.
struct Parts {
  const RectTransform* rect = nullptr;
  const Joystick* stick = nullptr;
  const Image* image = nullptr;
  const Text* text = nullptr;
  const Selectable* selectable = nullptr;
  float groupAlpha = 1;
};

Parts PartsOf(const GameObject& object) {
  Parts p;
  for (const auto& owned : object.components()) {
    const Component* c = owned.get();
    const std::uint8_t k = UiKindsOf(*c);
    if (!k) continue;
    if ((k & kUiRect) && !p.rect) p.rect = static_cast<const RectTransform*>(c);
    if ((k & kUiStick) && !p.stick) p.stick = static_cast<const Joystick*>(c);
    if ((k & kUiImage) && !p.image) p.image = static_cast<const Image*>(c);
    if ((k & kUiText) && !p.text) p.text = static_cast<const Text*>(c);
    if ((k & kUiSelectable) && !p.selectable) p.selectable = static_cast<const Selectable*>(c);
    if (k & kUiGroup)
      if (const auto* g = static_cast<const CanvasGroup*>(c); g->enabled()) p.groupAlpha *= g->alpha;
  }
  return p;
}

const Selectable* FirstSelectable(const GameObject& object) {
  for (const auto& owned : object.components())
    if (UiKindsOf(*owned) & kUiSelectable) return static_cast<const Selectable*>(owned.get());
  return nullptr;
}

// Whether `image` is the target graphic of a button (on its object or the one above) that cannot be pressed now:
// it is drawn dimmed, so a disabled arrow looks disabled.
bool ShowsDisabled(const GameObject& object, const Selectable* own, const Image* image) {
  if (own && own->targetGraphic == image) return !own->interactable;
  if (const Transform* up = object.transform().parent())
    if (const Selectable* s = FirstSelectable(*up->gameObject()); s && s->targetGraphic == image)
      return !s->interactable;
  return false;
}

}  // namespace

Rect GlyphBounds(const std::vector<GlyphQuad>& glyphs) {
  // Starting from the first glyph, not from zero, keeps the screen origin out of the box.
  Vector2 lo = glyphs.front().min, hi = glyphs.front().max;
  for (const GlyphQuad& g : glyphs) {
    lo = {std::min(lo.x, g.min.x), std::min(lo.y, g.min.y)};
    hi = {std::max(hi.x, g.max.x), std::max(hi.y, g.max.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

namespace {

float OwnGroupAlpha(const GameObject& object) { return PartsOf(object).groupAlpha; }

Rect Clipped(const Rect& r, const Rect& to) {
  const float x0 = std::max(r.xMin(), to.xMin()), y0 = std::max(r.yMin(), to.yMin());
  const float x1 = std::min(r.xMax(), to.xMax()), y1 = std::min(r.yMax(), to.yMax());
  return x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}

// A background that reaches an edge of the safe area goes on to the screen's edge, so the strip under a notch or a
// gesture bar is not left bare; controls (anything selectable) stay inside.
// Only an edge that lies on the safe area's edge goes on; one beyond it belongs to something parked out of view.
// False when the image is not such a background (it is then cut to the safe area instead).
bool BleedToScreen(Vector2& min, Vector2& max, const Rect& safe, Vector2 screen) {
  auto on = [](float edge, float safeEdge) { return std::fabs(edge - safeEdge) <= 0.5f; };
  const bool inside = min.x >= safe.xMin() - 0.5f && min.y >= safe.yMin() - 0.5f && max.x <= safe.xMax() + 0.5f &&
                      max.y <= safe.yMax() + 0.5f;
  const bool left = on(min.x, safe.xMin()), bottom = on(min.y, safe.yMin());
  const bool right = on(max.x, safe.xMax()), top = on(max.y, safe.yMax());
  if (!inside || !(left || bottom || right || top)) return false;
  if (left) min.x = std::min(min.x, 0.0f);
  if (bottom) min.y = std::min(min.y, 0.0f);
  if (right) max.x = std::max(max.x, screen.x);
  if (top) max.y = std::max(max.y, screen.y);
  return true;
}

}  // namespace

void UiDrawList::Build(const Scene& scene, Vector2 screenSize, const Font* font) {
  Build(scene.FindObjectsOfType<Canvas>(), screenSize, font);
}

void UiDrawList::Build(const std::vector<Canvas*>& all, Vector2 screenSize, const Font* font) {
  // The list only reads the layout: each element checks its kept rects once, not for every element under it.
  const RectTransform::ReadOnlyPass reading;
  _vertices.clear();
  _batches.clear();
  _texts.clear();
  _buttons.clear();
  _panels.clear();
  if (font != _font) _laid.clear();  // laid out in another font
  _font = font;
  _screen = screenSize;
  _safe = CurrentSafeArea();
  _insets = _safe.x > 0 || _safe.y > 0 || _safe.width < screenSize.x || _safe.height < screenSize.y;
  _clipping = false;
  _laidCount = 0;
  std::vector<Canvas*>& canvases = _roots;
  canvases.clear();
  for (Canvas* c : all)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) canvases.push_back(c);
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
  const Parts parts = PartsOf(object);
  float alpha = parentAlpha * parts.groupAlpha;
  if (alpha <= 0) return;
  const RectTransform* rt = parts.rect;
  Vector2 childOffset = offset;
  bool drawOwnImage = true;

  // A pressed joystick is drawn where the finger first touched, its handle moved by the deflection.
  if (const Joystick* stick = parts.stick; stick && stick->isActiveAndEnabled() && rt) {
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
    const Image* image = parts.image;
    if (image && image->enabled() && drawOwnImage && image->color.a * alpha > 0) {
      Color color = Faded(image->color, alpha);
      if (ShowsDisabled(object, parts.selectable, image))
        color = {color.r * 0.55f, color.g * 0.55f, color.b * 0.55f, color.a * 0.45f};
      const bool bleeds = _insets && image->type == ImageType::Simple && !parts.selectable &&
                          BleedToScreen(min, max, _safe, _screen);
      _clipping = _insets && !bleeds;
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
    _clipping = _insets;
    const Text* text = parts.text;
    if (text && text->enabled() && _font && !text->text.empty() && text->color.a * alpha > 0) {
      // Text grows with its element's displayed scale (a punched label) as well as with the canvas.
      float size = text->fontSize * rt->scaleFactor();
      if (Rect laid = rt->rect(); laid.width > 0) size *= r.width / (laid.width * rt->scaleFactor());
      const std::vector<GlyphQuad>& glyphs = LaidOut(*text, size, {min.x, min.y, max.x - min.x, max.y - min.y});
      Color color = Faded(text->color, alpha);
      // Listed as drawn: clipped to the safe area, and not at all when wholly outside it (a view parked off it).
      Rect drawn = glyphs.empty() ? Rect{} : GlyphBounds(glyphs);
      if (_clipping) drawn = Clipped(drawn, _safe);
      if (drawn.width > 0 && drawn.height > 0) _texts.push_back({&object, text->text, drawn, color, false});
      if (_drawText)
        for (const GlyphQuad& g : glyphs) Rectangle(g.min, g.max, g.uvMin, g.uvMax, color, UiTexture::Font, {});
    }
    if (const Selectable* button = parts.selectable; button && button->isActiveAndEnabled())
      _buttons.push_back({&object, Rect{min.x, min.y, max.x - min.x, max.y - min.y}, button->IsInteractable()});
  }
  for (const Transform* child : object.transform().children()) Visit(*child->gameObject(), alpha, childOffset);
}

const std::vector<GlyphQuad>& UiDrawList::LaidOut(const Text& text, float size, Rect box) {
  if (_laidCount == _laid.size()) _laid.emplace_back();
  Laid& slot = _laid[_laidCount++];
  if (slot.text == &text && slot.size == size && slot.alignment == text.alignment && slot.box.x == box.x &&
      slot.box.y == box.y && slot.box.width == box.width && slot.box.height == box.height && slot.string == text.text)
    return slot.glyphs;
  slot.text = &text;
  slot.string = text.text;
  slot.size = size;
  slot.alignment = text.alignment;
  slot.box = box;
  slot.glyphs.clear();
  _font->Layout(text.text, size, text.alignment, box, slot.glyphs);
  return slot.glyphs;
}

void UiDrawList::Rectangle(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color, UiTexture texture,
                           const std::string& sprite) {
  // Under a notch or a gesture bar only backgrounds are drawn: what is parked just outside the safe area (a panel
  // slid out of view) would show there. Cut to the safe area, with the texture coordinates cut alike.
  if (_clipping) {
    const Vector2 lo{std::max(min.x, _safe.xMin()), std::max(min.y, _safe.yMin())};
    const Vector2 hi{std::min(max.x, _safe.xMax()), std::min(max.y, _safe.yMax())};
    if (hi.x <= lo.x || hi.y <= lo.y) return;
    auto u = [&](float x) { return uvMin.x + (x - min.x) / (max.x - min.x) * (uvMax.x - uvMin.x); };
    auto v = [&](float y) { return uvMax.y + (y - min.y) / (max.y - min.y) * (uvMin.y - uvMax.y); };
    const Vector2 cutUvMin{u(lo.x), v(hi.y)}, cutUvMax{u(hi.x), v(lo.y)};
    min = lo;
    max = hi;
    uvMin = cutUvMin;
    uvMax = cutUvMax;
  }
  // uv v runs down: the rect's top edge (max.y) takes uvMin.y.
  UiVertex bl{{min.x, min.y}, {uvMin.x, uvMax.y}, color}, br{{max.x, min.y}, {uvMax.x, uvMax.y}, color};
  UiVertex tr{{max.x, max.y}, {uvMax.x, uvMin.y}, color}, tl{{min.x, max.y}, {uvMin.x, uvMin.y}, color};
  Triangle(bl, br, tr, texture, sprite);
  Triangle(bl, tr, tl, texture, sprite);
}

void UiDrawList::Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, UiTexture texture,
                          const std::string& sprite) {
  // The vertices go in first because Batch counts back from the end of the list to find where a
  // new run starts.
  _vertices.insert(_vertices.end(), {a, b, c});
  Batch(texture, sprite, 3);
}

void UiDrawList::Batch(UiTexture texture, const std::string& sprite, int vertices) {
  if (_batches.empty() || _batches.back().texture != texture ||
      (texture == UiTexture::Sprite && *_batches.back().sprite != sprite)) {
    UiBatch b;
    b.texture = texture;
    if (texture == UiTexture::Sprite) b.sprite = &sprite;
    b.firstVertex = static_cast<int>(_vertices.size()) - vertices;
    _batches.push_back(std::move(b));
  }
  _batches.back().vertexCount += vertices;
}

}  // namespace gd::gl
