// Text from a TrueType font: a glyph atlas baked with stb_truetype (one 8-bit coverage channel) and the layout of
// a string into glyph quads. Pure CPU work; the renderer uploads the atlas once.
//
// Covers printable ASCII and Latin-1; other characters draw as '?'. Lines break at '\n' and, inside a box with a
// width, wrap at spaces (a word wider than the box breaks between characters).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace gd::gl {

struct GlyphQuad {
  Vector2 min, max;      // in layout units, y up
  Vector2 uvMin, uvMax;  // atlas coordinates, v down (row 0 at the top of the atlas)
};

class Font {
 public:
  // Loads a .ttf file and bakes the atlas at `pixelHeight` (the size glyphs look sharpest at). Null on failure,
  // with `error` naming the file and what went wrong.
  static std::unique_ptr<Font> Load(const std::string& path, float pixelHeight, std::string& error);
  // The same from bytes already in memory.
  static std::unique_ptr<Font> FromMemory(std::vector<unsigned char> ttf, float pixelHeight, std::string& error);
  ~Font();

  int atlasWidth() const { return _atlasWidth; }
  int atlasHeight() const { return _atlasHeight; }
  const std::vector<std::uint8_t>& atlas() const { return _atlas; }  // coverage, row 0 at the top

  // Width of the widest line and the total height, for text at `size` units per line, wrapped at `maxWidth` when
  // that is above zero.
  Vector2 Measure(std::string_view utf8, float size, float maxWidth = 0) const;
  // The lines text breaks into at `size`: at each '\n', and at spaces so no line is wider than `maxWidth` (no
  // wrapping when it is zero or less). The spaces where a line wraps belong to no line.
  std::vector<std::string_view> WrapLines(std::string_view utf8, float size, float maxWidth) const;
  // Glyph quads for text at `size` units per line, wrapped at the box's width (none when it is zero) and aligned
  // inside `box` (y up). Appends to `out`.
  void Layout(std::string_view utf8, float size, TextAlignment alignment, Rect box, std::vector<GlyphQuad>& out) const;
  // Rasterises text straight into an RGBA image (for sprites with printed names): `height` pixels per line, centred
  // on (cx, cy) in image pixels with row 0 at the top, blended over what is there.
  void Print(std::string_view utf8, float height, float cx, float cy, Color color, int width, int imageHeight,
             std::vector<std::uint8_t>& rgba) const;

  // The line height relative to the size: ascent + descent + gap over the em-size used for `size`.
  float lineHeight() const { return _lineHeight; }

 private:
  struct Impl;
  Font() = default;
  float Advance(std::uint32_t codepoint, float size) const;
  float LineWidth(std::string_view line, float size) const;  // one line, no breaks
  void WrapParagraph(std::string_view paragraph, float size, float maxWidth,
                     std::vector<std::string_view>& lines) const;

  std::unique_ptr<Impl> _impl;
  std::vector<std::uint8_t> _atlas;
  int _atlasWidth = 0, _atlasHeight = 0;
  float _pixelHeight = 0;
  float _lineHeight = 1.2f;
};

// Decodes the next UTF-8 character at `i` (advancing it); malformed bytes read as U+FFFD.
std::uint32_t NextCodepoint(std::string_view s, std::size_t& i);

}  // namespace gd::gl
