/*
 * Bakes two character ranges of a TrueType font into one atlas and turns strings into lines, sizes
 * and textured quads. Loading parses the font, then packs the glyphs, and hands back a Font only
 * when both succeed. Measuring and layout share the same wrapping and the same baked advances,
 * scaled from the baked height to the requested size, so a measured text takes the width it is
 * laid out with. Print is separate: it rasterises glyphs from the font outlines at the requested
 * height and blends them into an image.
 */
#include "platform/render/gl/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "stb_rect_pack.h"
#include "stb_truetype.h"

namespace gd::gl {
namespace {
constexpr int kFirstAscii = 32, kAsciiCount = 95;     // ' ' .. '~'
constexpr int kFirstLatin1 = 160, kLatin1Count = 96;  // no-break space .. 'ÿ'
}  // namespace

struct Font::Impl {
  // `info` points into these bytes instead of copying them, so they must stay alive and unmoved
  // for as long as `info` is used.
  std::vector<unsigned char> ttf;
  stbtt_fontinfo info{};
  stbtt_packedchar ascii[kAsciiCount]{};
  stbtt_packedchar latin1[kLatin1Count]{};
  float ascent = 0, descent = 0;  // at the baked pixel height, y up (descent negative)

  // Returns the baked table that holds `c` and sets `index` to its place there. 'A' (65) gives the
  // ASCII table and 33; a character in neither range gives 31, the place of '?'.
  const stbtt_packedchar* Glyph(std::uint32_t c, int& index) const {
    if (c >= kFirstAscii && c < kFirstAscii + kAsciiCount) {
      index = static_cast<int>(c) - kFirstAscii;
      return ascii;
    }
    if (c >= kFirstLatin1 && c < kFirstLatin1 + kLatin1Count) {
      index = static_cast<int>(c) - kFirstLatin1;
      return latin1;
    }
    index = '?' - kFirstAscii;
    return ascii;
  }
};

// Needs `i` below s.size(), since the first byte is read unchecked. The bytes C3 A9 decode as
// (0xC3 & 0x1F) = 3, then 3 * 64 + 0x29 = 233, which is 'é'.
std::uint32_t NextCodepoint(std::string_view s, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i++);
  if (b0 < 0x80) return b0;
  // The high bits of the first byte tell how many continuation bytes follow; a stray continuation
  // byte matches no pattern and gives -1.
  int extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return 0xFFFD;
  std::uint32_t cp = b0 & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed, so the next call starts at it and a valid
    // character there is not lost.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

std::unique_ptr<Font> Font::Load(const std::string& path, float pixelHeight, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "font " + path + ": cannot be opened";
    return nullptr;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto font = FromMemory(std::move(bytes), pixelHeight, error);
  if (!font) error = "font " + path + ": " + error;
  return font;
}

std::unique_ptr<Font> Font::FromMemory(std::vector<unsigned char> ttf, float pixelHeight, std::string& error) {
  std::unique_ptr<Font> font(new Font());
  font->_impl = std::make_unique<Impl>();
  Impl& impl = *font->_impl;
  // The bytes move to their final place before stbtt_InitFont, which stores a pointer to them.
  impl.ttf = std::move(ttf);
  // The empty test comes first because the offset lookup reads the start of the data.
  if (impl.ttf.empty() || stbtt_GetFontOffsetForIndex(impl.ttf.data(), 0) < 0 ||
      !stbtt_InitFont(&impl.info, impl.ttf.data(), stbtt_GetFontOffsetForIndex(impl.ttf.data(), 0))) {
    error = "not a TrueType font";
    return nullptr;
  }
  font->_pixelHeight = pixelHeight;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&impl.info, &ascent, &descent, &gap);
  float scale = stbtt_ScaleForPixelHeight(&impl.info, pixelHeight);
  impl.ascent = static_cast<float>(ascent) * scale;
  impl.descent = static_cast<float>(descent) * scale;
  // Fonts without a line gap would stack lines edge to edge; keep a little air between them.
  font->_lineHeight = std::max(static_cast<float>(ascent - descent + gap) * scale / pixelHeight, 1.15f);

  // Grow the atlas until both ranges fit.
  for (int side = 256; side <= 4096; side *= 2) {
    font->_atlasWidth = font->_atlasHeight = side;
    // Every attempt starts from a blank image, as a failed packing may already have drawn some
    // glyphs.
    font->_atlas.assign(static_cast<std::size_t>(side * side), 0);
    stbtt_pack_context pack;
    // The 0 means tightly packed rows, and the 1 leaves a pixel between glyphs so that filtering
    // does not pick up a neighbour.
    if (!stbtt_PackBegin(&pack, font->_atlas.data(), side, side, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&pack, 2, 2);
    stbtt_pack_range ranges[2] = {};
    ranges[0] = {pixelHeight, kFirstAscii, nullptr, kAsciiCount, impl.ascii, 0, 0};
    ranges[1] = {pixelHeight, kFirstLatin1, nullptr, kLatin1Count, impl.latin1, 0, 0};
    bool ok = stbtt_PackFontRanges(&pack, impl.ttf.data(), 0, ranges, 2) != 0;
    stbtt_PackEnd(&pack);
    if (ok) return font;
  }
  error = "the glyphs do not fit a 4096 x 4096 atlas at " + std::to_string(pixelHeight) + " px";
  return nullptr;
}

Font::~Font() = default;

// Scales the baked advance linearly: with a 64 pixel bake, size 32 gives half of it.
float Font::Advance(std::uint32_t c, float size) const {
  int index = 0;
  const stbtt_packedchar* table = _impl->Glyph(c, index);
  return table[index].xadvance * size / _pixelHeight;
}

float Font::LineWidth(std::string_view line, float size) const {
  float width = 0;
  for (std::size_t i = 0; i < line.size();) width += Advance(NextCodepoint(line, i), size);
  return width;
}

// The lines are views into `s`, so the caller must keep that text alive while using them.
std::vector<std::string_view> Font::WrapLines(std::string_view s, float size, float maxWidth) const {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    // std::min turns the npos of a missing '\n' into the end of the text.
    std::size_t end = std::min(s.find('\n', start), s.size());
    std::string_view paragraph = s.substr(start, end - start);
    if (maxWidth > 0)
      WrapParagraph(paragraph, size, maxWidth, lines);
    else
      lines.push_back(paragraph);
    // Tested before stepping past the '\n', so "a\n" gives two lines, the second one empty.
    if (end == s.size()) break;
    start = end + 1;
  }
  return lines;
}

void Font::WrapParagraph(std::string_view p, float size, float maxWidth, std::vector<std::string_view>& lines) const {
  // Rounding in the advances must not push a line that exactly fits onto the next one.
  const float limit = maxWidth * 1.0001f + 1e-3f;
  const float space = Advance(' ', size);
  constexpr std::size_t kNone = std::string_view::npos;
  // kNone in lineStart means that no line is open yet.
  std::size_t lineStart = kNone, lineEnd = 0;  // the current line, up to the end of its last word
  float lineWidth = 0;
  std::size_t before = lines.size();
  for (std::size_t i = 0; i < p.size();) {
    std::size_t spacesStart = i;
    while (i < p.size() && p[i] == ' ') ++i;
    if (i == p.size()) break;  // trailing spaces draw nothing
    float gap = static_cast<float>(i - spacesStart) * space;
    std::size_t wordStart = i;
    while (i < p.size() && p[i] != ' ') ++i;
    float wordWidth = LineWidth(p.substr(wordStart, i - wordStart), size);
    bool firstOfParagraph = lineStart == kNone && lines.size() == before;
    if (lineStart != kNone && lineWidth + gap + wordWidth <= limit) {
      lineEnd = i;
      lineWidth += gap + wordWidth;
      continue;
    }
    if (firstOfParagraph && gap + wordWidth <= limit) {  // an indent the author wrote stays
      lineStart = spacesStart;
      lineEnd = i;
      lineWidth = gap + wordWidth;
      continue;
    }
    if (lineStart != kNone) lines.push_back(p.substr(lineStart, lineEnd - lineStart));
    // The word begins a line; one wider than the whole line breaks between characters (at least one a line).
    lineStart = wordStart;
    lineWidth = 0;
    for (std::size_t k = wordStart; k < i;) {
      std::size_t at = k;
      float advance = Advance(NextCodepoint(p, k), size);
      // Testing lineWidth above 0 lets a character wider than the limit still take a line, so the
      // loop moves on. With a limit near 25, five characters of width 10 break as 2, 2 and 1, and
      // the last piece stays open for the next word.
      if (lineWidth > 0 && lineWidth + advance > limit) {
        lines.push_back(p.substr(lineStart, at - lineStart));
        lineStart = at;
        lineWidth = 0;
      }
      lineWidth += advance;
    }
    lineEnd = i;
  }
  if (lineStart != kNone)
    lines.push_back(p.substr(lineStart, lineEnd - lineStart));
  else if (lines.size() == before)
    lines.push_back(p.substr(0, 0));  // an empty paragraph still takes a line
}

Vector2 Font::Measure(std::string_view s, float size, float maxWidth) const {
  if (s.empty()) return {0, 0};
  std::vector<std::string_view> lines = WrapLines(s, size, maxWidth);
  float widest = 0;
  for (std::string_view line : lines) widest = std::max(widest, LineWidth(line, size));
  return {widest, static_cast<float>(lines.size()) * size * _lineHeight};
}

void Font::Layout(std::string_view s, float size, TextAlignment alignment, Rect box,
                  std::vector<GlyphQuad>& out) const {
  if (s.empty() || size <= 0) return;
  float k = size / _pixelHeight;
  float lineStep = size * _lineHeight;
  std::vector<std::string_view> lines = WrapLines(s, size, box.width);
  // From the first line's ascent to the last line's descent: full steps between the lines, but no
  // gap after the last.
  float blockHeight = static_cast<float>(lines.size() - 1) * lineStep + (_impl->ascent - _impl->descent) * k;

  // Relies on the order of the TextAlignment values, three columns to a row: 5 gives column 2 and
  // row 1, so middle right.
  int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
  int row = static_cast<int>(alignment) / 3;     // 0 upper, 1 middle, 2 lower
  float top = row == 0 ? box.yMax() : row == 1 ? box.center().y + blockHeight * 0.5f : box.yMin() + blockHeight;
  float baseline = top - _impl->ascent * k;

  for (std::string_view line : lines) {
    float width = LineWidth(line, size);
    float x = column == 0 ? box.xMin() : column == 1 ? box.center().x - width * 0.5f : box.xMax() - width;
    for (std::size_t i = 0; i < line.size();) {
      std::uint32_t c = NextCodepoint(line, i);
      int index = 0;
      const stbtt_packedchar* table = _impl->Glyph(c, index);
      float penX = 0, penY = 0;
      stbtt_aligned_quad q;
      // With the pen at 0 the quad comes out relative to the glyph's origin in baked pixels, y
      // down. It is then scaled by k, flipped and moved to x and the baseline.
      stbtt_GetPackedQuad(table, _atlasWidth, _atlasHeight, index, &penX, &penY, &q, 0);
      if (q.x1 > q.x0 && c != ' ' && c != 0xA0)  // spaces have a padded but empty box
        out.push_back(
            {{x + q.x0 * k, baseline - q.y1 * k}, {x + q.x1 * k, baseline - q.y0 * k}, {q.s0, q.t0}, {q.s1, q.t1}});
      x += penX * k;
    }
    baseline -= lineStep;
  }
}

void Font::Print(std::string_view s, float height, float cx, float cy, Color color, int width, int imageHeight,
                 std::vector<std::uint8_t>& rgba) const {
  const stbtt_fontinfo& info = _impl->info;
  float scale = stbtt_ScaleForPixelHeight(&info, height);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  float textWidth = Measure(s, height).x;
  float x = cx - textWidth * 0.5f;
  // With a scaled ascent of 80, a descent of -20 and cy 100 the baseline is 130, so the text spans
  // rows 50 to 150 around cy.
  float baseline = cy + (static_cast<float>(ascent + descent) * scale) * 0.5f;  // rows grow downwards
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t c = NextCodepoint(s, i);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // A space has no bitmap and leaves w and h at 0, so the pixel loops do nothing and just the
    // advance below counts.
    unsigned char* glyph = stbtt_GetCodepointBitmap(&info, scale, scale, static_cast<int>(c), &w, &h, &xoff, &yoff);
    int ox = static_cast<int>(std::lround(x)) + xoff, oy = static_cast<int>(std::lround(baseline)) + yoff;
    for (int gy = 0; gy < h; ++gy)
      for (int gx = 0; gx < w; ++gx) {
        int px = ox + gx, py = oy + gy;
        // Pixels outside the image are dropped, so text may overlap its edges.
        if (px < 0 || py < 0 || px >= width || py >= imageHeight) continue;
        float a = glyph[gy * w + gx] / 255.0f * color.a;
        std::uint8_t* d = &rgba[static_cast<std::size_t>((py * width + px) * 4)];
        const float src[3] = {color.r, color.g, color.b};
        for (int ch = 0; ch < 3; ++ch)
          d[ch] = static_cast<std::uint8_t>(std::lround(d[ch] * (1 - a) + src[ch] * 255 * a));
        // Coverage adds to the alpha already there: 128 under a half-covered pixel becomes about
        // 192.
        d[3] = static_cast<std::uint8_t>(std::lround(std::min(255.0f, d[3] + a * (255 - d[3]))));
      }
    stbtt_FreeBitmap(glyph, nullptr);
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, static_cast<int>(c), &advance, &lsb);
    x += static_cast<float>(advance) * scale;
  }
}

}  // namespace gd::gl
