#include "platform/render/gl/SpriteImages.h"

#include <algorithm>
#include <cmath>

#include "platform/render/gl/Font.h"

namespace gd::gl {
namespace {

// Coverage of a shape given its signed distance in pixels (negative inside): one pixel of smooth edge.
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// Source-over blending with colour stored unmultiplied by alpha, hence the division by the
// resulting alpha. Half-opaque paint on a half-opaque pixel gives 0.5 + 0.5 * 0.5 = 0.75. On an
// empty pixel the source colour is kept in full, so smooth edges do not darken. The caller keeps x
// and y inside the image.
void Blend(RgbaImage& img, int x, int y, Color c, float coverage) {
  float a = c.a * coverage;
  if (a <= 0) return;
  std::uint8_t* d = &img.pixels[static_cast<std::size_t>((y * img.width + x) * 4)];
  float da = d[3] / 255.0f;
  float outA = a + da * (1 - a);
  const float src[3] = {c.r, c.g, c.b};
  for (int ch = 0; ch < 3; ++ch) {
    float dc = d[ch] / 255.0f;
    float v = outA > 0 ? (src[ch] * a + dc * da * (1 - a)) / outA : 0;
    d[ch] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  }
  d[3] = static_cast<std::uint8_t>(std::lround(outA * 255));
}

// Signed distance (in units of the half size) to a badge outline centred at the origin, radius 1.
float ShapeDistance(const std::string& shape, float x, float y) {
  // The factor is 1 / sqrt(2): it turns the sum of |x| and |y| into the perpendicular distance to
  // the slanted edge.
  if (shape == "diamond") return (std::fabs(x) + std::fabs(y) - 1) * 0.7071f;
  if (shape == "rounded") {
    // Measures to a box shrunk by the corner radius, then grows it back by r. At (1, 0) that is
    // 0.3 + 0 - 0.3 = 0, on the edge.
    float r = 0.3f;
    float qx = std::fabs(x) - (1 - r), qy = std::fabs(y) - (1 - r);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
  }
  if (shape == "shield") {
    // A flat top, straight sides, and a point at the bottom (y grows downwards here).
    if (y < 0.1f) return std::max(std::fabs(x) - 0.9f, -y - 0.9f);
    float t = (y - 0.1f) / 0.9f;  // 0 at the shoulder, 1 at the point
    // The half width shrinks slowly, then fast: 0.9 at the shoulder, 0.675 at t = 0.5 and 0 at the
    // point.
    return std::max(std::fabs(x) - 0.9f * (1 - t * t), y - 1);
  }
  return std::hypot(x, y) - 1;  // circle
}

// Distance from (x, y) to the segment a-b, in the same units.
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  // The clamp keeps the nearest point between the ends. The ends must differ, or the length
  // divided by is zero.
  float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// `hx` and `hy` are half extents that include the rounding, so `round` should not exceed either of
// them.
float BoxDistance(float x, float y, float cx, float cy, float hx, float hy, float round) {
  float qx = std::fabs(x - cx) - hx + round, qy = std::fabs(y - cy) - hy + round;
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - round;
}

// The symbols icons draw, as signed distances in units of the half-size (negative inside; y down).
float SymbolDistance(const std::string& symbol, float x, float y) {
  if (symbol == "chevron-left" || symbol == "chevron-right") {
    // Mirrors the strokes: with s = 1 the tip is at x = -0.25 and the arrow points left.
    // Subtracting 0.13 below gives the thin segments their thickness and round ends.
    float s = symbol == "chevron-left" ? 1.0f : -1.0f;
    return std::min(SegmentDistance(x, y, 0.22f * s, -0.5f, -0.25f * s, 0),
                    SegmentDistance(x, y, -0.25f * s, 0, 0.22f * s, 0.5f)) - 0.13f;
  }
  if (symbol == "car") {
    float body = BoxDistance(x, y, 0, 0.08f, 0.62f, 0.2f, 0.12f);
    float cabin = BoxDistance(x, y, -0.05f, -0.2f, 0.34f, 0.16f, 0.12f);
    float wheels = std::min(std::hypot(x + 0.36f, y - 0.3f), std::hypot(x - 0.36f, y - 0.3f)) - 0.15f;
    // The smallest distance joins the parts into one silhouette.
    return std::min({body, cabin, wheels});
  }
  if (symbol == "robot") {
    float head = BoxDistance(x, y, 0, 0.1f, 0.46f, 0.4f, 0.1f);
    float eyes = std::min(std::hypot(x + 0.18f, y - 0.02f), std::hypot(x - 0.18f, y - 0.02f)) - 0.1f;
    float mouth = BoxDistance(x, y, 0, 0.3f, 0.2f, 0.04f, 0.02f);
    float antenna = std::min(SegmentDistance(x, y, 0, -0.3f, 0, -0.52f) - 0.04f, std::hypot(x, y + 0.58f) - 0.08f);
    // Taking the maximum with a negated distance cuts that part out, so the eyes and mouth are
    // holes in the head; the antenna is then joined on.
    return std::min(std::max({head, -eyes, -mouth}), antenna);
  }
  return 1;  // none
}

}  // namespace

Color RgbaImage::At(int x, int y) const {
  const std::uint8_t* p = &pixels[static_cast<std::size_t>((y * width + x) * 4)];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Accepts #rrggbb and #rrggbbaa, in either letter case, with alpha 1 when it is left out.
// "#ff8800" gives 1, 136 / 255 = 0.533 and 0. `out` is written only on success.
bool ParseHexColor(const std::string& text, Color& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  float v[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    int n = 0;
    for (std::size_t k = i + 1; k < i + 3; ++k) {
      char c = text[k];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return false;
      n = n * 16 + d;
    }
    v[i / 2] = static_cast<float>(n) / 255.0f;
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

namespace {

// What a sprite's content entry asks for, read and checked.
struct SpriteRecipe {
  std::string kind, symbol, shape;
  Color fill, border, textColor;
  float thickness = 0.12f;
  int width = 0, height = 0;
  int cellsX = 4, cellsY = 4;  // a checker's squares across and down
};

bool ReadSpriteColor(const nlohmann::json& d, const char* key, Color fallback, Color& c, std::string& error) {
  c = fallback;
  if (!d.contains(key)) return true;
  if (!d[key].is_string() || !ParseHexColor(d[key].get<std::string>(), c)) {
    error = std::string("\"") + key + "\": expected a colour like \"#ff8800\"";
    return false;
  }
  return true;
}

// The kind, the icon's symbol and the checker's squares.
bool ReadSpriteKind(const nlohmann::json& d, SpriteRecipe& r, std::string& error) {
  r.kind = d.value("kind", std::string());
  if (r.kind != "ring" && r.kind != "disc" && r.kind != "badge" && r.kind != "icon" && r.kind != "checker" &&
      r.kind != "flame") {
    error = "\"kind\": expected \"ring\", \"disc\", \"badge\", \"icon\", \"checker\" or \"flame\"";
    return false;
  }
  if (r.kind == "checker" && d.contains("cells")) {
    const nlohmann::json& c = d["cells"];
    if (!c.is_array() || c.size() != 2 || !c[0].is_number_integer() || !c[1].is_number_integer() ||
        c[0].get<int>() < 1 || c[1].get<int>() < 1 || c[0].get<int>() > 64 || c[1].get<int>() > 64) {
      error = "\"cells\": expected [columns, rows], 1 to 64 each";
      return false;
    }
    r.cellsX = c[0].get<int>();
    r.cellsY = c[1].get<int>();
  }
  r.symbol = d.value("symbol", std::string());
  if (r.kind == "icon" && r.symbol != "chevron-left" && r.symbol != "chevron-right" && r.symbol != "car" &&
      r.symbol != "robot") {
    error = "\"symbol\": expected \"chevron-left\", \"chevron-right\", \"car\" or \"robot\"";
    return false;
  }
  return true;
}

bool ReadSpriteRecipe(const nlohmann::json& d, SpriteRecipe& r, std::string& error) {
  if (!d.is_object()) {
    error = "expected an object with \"kind\" and \"size\"";
    return false;
  }
  if (!ReadSpriteKind(d, r, error)) return false;
  const nlohmann::json* size = d.contains("size") ? &d["size"] : nullptr;
  if (!size || !size->is_array() || size->size() != 2 || !(*size)[0].is_number_integer() ||
      !(*size)[1].is_number_integer() || (*size)[0].get<int>() < 1 || (*size)[1].get<int>() < 1 ||
      (*size)[0].get<int>() > 2048 || (*size)[1].get<int>() > 2048) {
    error = "\"size\": expected [width, height] in pixels, 1 to 2048 each";
    return false;
  }
  if (!ReadSpriteColor(d, "fill", Color::White(), r.fill, error) ||
      !ReadSpriteColor(d, "border", r.fill, r.border, error) ||
      !ReadSpriteColor(d, "textColor", Color::White(), r.textColor, error))
    return false;
  if (d.contains("thickness")) {
    if (!d["thickness"].is_number() || !(d["thickness"].get<float>() > 0 && d["thickness"].get<float>() <= 1)) {
      error = "\"thickness\": expected a share of the radius above 0 and at most 1";
      return false;
    }
    r.thickness = d["thickness"].get<float>();
  }
  r.shape = d.value("shape", std::string("circle"));
  if (r.kind == "badge" && r.shape != "circle" && r.shape != "shield" && r.shape != "rounded" &&
      r.shape != "diamond") {
    error = "\"shape\": expected \"circle\", \"shield\", \"rounded\" or \"diamond\"";
    return false;
  }
  r.width = (*size)[0].get<int>();
  r.height = (*size)[1].get<int>();
  return true;
}

// A flame standing on its base: round at the bottom, a tongue narrowing to the tip at the top, the fill's colour at
// its core going to the border's at its edge and thinning out towards the tip.
void PaintFlame(const SpriteRecipe& r, RgbaImage& out) {
  const float halfW = out.width * 0.5f, h = static_cast<float>(out.height);
  for (int y = 0; y < out.height; ++y) {
    const float t = 1 - (static_cast<float>(y) + 0.5f) / h;  // 0 at the base, 1 at the tip
    const float width = std::sqrt(std::clamp(t / 0.2f, 0.0f, 1.0f)) * std::pow(1 - t, 1.1f) * (halfW - 1);
    for (int x = 0; x < out.width; ++x) {
      const float off = std::fabs(static_cast<float>(x) + 0.5f - halfW);
      const float coverage = Coverage(off - width);
      if (coverage <= 0) continue;
      const float edge = width > 0 ? std::clamp(off / width, 0.0f, 1.0f) : 1;
      Color c = Color::Lerp(r.fill, r.border, std::clamp(edge * 0.85f + t * 0.7f, 0.0f, 1.0f));
      c.a *= 1 - 0.6f * t * t;
      Blend(out, x, y, c, coverage);
    }
  }
}

void PaintSprite(const SpriteRecipe& r, float half, float cx, float cy, RgbaImage& out) {
  if (r.kind == "flame") {
    PaintFlame(r, out);
    return;
  }
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      float px = (static_cast<float>(x) + 0.5f - cx) / half, py = (static_cast<float>(y) + 0.5f - cy) / half;
      if (r.kind == "checker") {
        // A chequered flag: squares of the fill and border colours, the top-left one the fill's.
        const int column = x * r.cellsX / out.width, row = y * r.cellsY / out.height;
        Blend(out, x, y, (column + row) % 2 == 0 ? r.fill : r.border, 1);
      } else if (r.kind == "disc" || r.kind == "ring") {
        float radius = std::hypot(px, py);
        float outer = (radius - 1) * half;
        float dist = r.kind == "disc" ? outer : std::max(outer, (1 - r.thickness - radius) * half);
        Blend(out, x, y, r.fill, Coverage(dist));
      } else if (r.kind == "icon") {
        // A symbol alone, in the fill colour (the button's image tints it; its own colour is the plate behind).
        Blend(out, x, y, r.fill, Coverage(SymbolDistance(r.symbol, px, py) * half));
      } else {
        float dist = ShapeDistance(r.shape, px, py) * half;
        Blend(out, x, y, r.border, Coverage(dist));
        Blend(out, x, y, r.fill, Coverage(dist + half * 0.1f));  // the rim is a tenth of the radius
      }
    }
}

}  // namespace

bool RasterizeSprite(const nlohmann::json& d, const Font* font, RgbaImage& out, std::string& error) {
  SpriteRecipe r;
  if (!ReadSpriteRecipe(d, r, error)) return false;
  out.width = r.width;
  out.height = r.height;
  out.pixels.assign(static_cast<std::size_t>(out.width * out.height * 4), 0);
  float half = std::min(out.width, out.height) * 0.5f - 1;  // keep a pixel for the smooth edge
  float cx = out.width * 0.5f, cy = out.height * 0.5f;
  PaintSprite(r, half, cx, cy, out);
  if (r.kind == "badge" && font) {
    std::string text = d.value("text", std::string());
    std::string initials = d.value("initials", std::string());
    // Small badges print the short form; names are shrunk to fit inside the rim.
    std::string label = (out.width < 96 && !initials.empty()) || text.empty() ? initials : text;
    if (!label.empty()) {
      float height = half * 0.5f;
      float width = font->Measure(label, height).x;
      if (width > half * 1.5f) height *= half * 1.5f / width;
      font->Print(label, height, cx, cy, r.textColor, out.width, out.height, out.pixels);
    }
  }
  return true;
}

// White everywhere with only alpha varying, so a tint multiplied in keeps its exact colour.
RgbaImage SoftDisc(int size) {
  RgbaImage img;
  img.width = img.height = size;
  img.pixels.assign(static_cast<std::size_t>(size * size * 4), 255);
  float half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float r = std::hypot(static_cast<float>(x) + 0.5f - half, static_cast<float>(y) + 0.5f - half) / half;
      float a = std::clamp(1 - r, 0.0f, 1.0f);
      // An S-shaped falloff that flattens out at the centre and at the rim, so neither shows a
      // crease; halfway out, a = 0.5 gives 0.25 * 2 = 0.5.
      img.pixels[static_cast<std::size_t>((y * size + x) * 4 + 3)] =
          static_cast<std::uint8_t>(std::lround(a * a * (3 - 2 * a) * 255));
    }
  return img;
}

}  // namespace gd::gl
