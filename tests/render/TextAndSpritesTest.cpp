// The font atlas and text layout, and sprite images from their descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include "platform/render/gl/Font.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/SpriteImages.h"

namespace gd::gl {
namespace {

// Checks text and sprites by their results: where ink lands, how lines break and which colours
// chosen pixels get. Most of the font tests share one font, baked at size 64 on first use and kept
// until the process ends, so they treat it as read-only. Measure, WrapLines and Layout are checked
// against one another, with many limits measured from the font itself so that they follow the
// typeface in use. The sprite tests parse JSON, rasterise it into an image and sample single
// pixels.
const Font& UiFont() {
  static std::unique_ptr<Font> font = [] {
    std::string error;
    auto f = Font::Load(DefaultFontPath(), 64, error);
    EXPECT_TRUE(f) << error;
    return f;
  }();
  return *font;
}

TEST(Font, BakesAnAtlasWithInk) {
  const Font& f = UiFont();
  ASSERT_GT(f.atlasWidth(), 0);
  int inked = 0;
  for (std::uint8_t v : f.atlas()) inked += v > 128;
  EXPECT_GT(inked, 1000);
  EXPECT_GT(f.lineHeight(), 1.0f);
}

TEST(Font, LoadErrorsNameTheFile) {
  std::string error;
  EXPECT_FALSE(Font::Load("/nonexistent/font.ttf", 32, error));
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
  EXPECT_FALSE(Font::FromMemory({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}, 32, error));
  EXPECT_NE(error.find("TrueType"), std::string::npos) << error;
}

TEST(Font, MeasureScalesWithSizeAndCountsLines) {
  const Font& f = UiFont();
  Vector2 one = f.Measure("GEAR DASH", 40);
  Vector2 two = f.Measure("GEAR DASH", 80);
  EXPECT_GT(one.x, 100);
  EXPECT_NEAR(two.x, one.x * 2, 0.5f);
  // Height is the line count times one step, with no extra for the first or last line. Width is
  // that of the widest line, so the "A" above "WWWW" adds nothing.
  EXPECT_NEAR(f.Measure("A\nB\nC", 40).y, 3 * f.Measure("A", 40).y, 1e-3f);
  EXPECT_NEAR(f.Measure("A\nWWWW", 40).x, f.Measure("WWWW", 40).x, 1e-3f);
}

TEST(Font, LayoutHonoursAlignment) {
  const Font& f = UiFont();
  Rect box{100, 100, 400, 200};
  auto extent = [&](TextAlignment a) {
    std::vector<GlyphQuad> q;
    f.Layout("Level 1", 40, a, box, q);
    EXPECT_EQ(q.size(), 6u);  // the space has no ink
    Vector2 lo = q.front().min, hi = q.front().max;
    for (const GlyphQuad& g : q) {
      lo = {std::min(lo.x, g.min.x), std::min(lo.y, g.min.y)};
      hi = {std::max(hi.x, g.max.x), std::max(hi.y, g.max.y)};
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  };
  Rect centre = extent(TextAlignment::MiddleCenter);
  EXPECT_NEAR(centre.center().x, box.center().x, 4);
  EXPECT_NEAR(centre.center().y, box.center().y, 8);
  Rect upperLeft = extent(TextAlignment::UpperLeft);
  EXPECT_NEAR(upperLeft.xMin(), box.xMin(), 4);
  // Here y grows upwards, so the top edge is yMax, 300: the ink must end between 285 and 301.
  EXPECT_LE(upperLeft.yMax(), box.yMax() + 1);
  EXPECT_GT(upperLeft.yMax(), box.yMax() - 15);
  Rect lowerRight = extent(TextAlignment::LowerRight);
  EXPECT_NEAR(lowerRight.xMax(), box.xMax(), 4);
  EXPECT_GE(lowerRight.yMin(), box.yMin() - 12);  // descenders may hang below
  EXPECT_LT(lowerRight.yMin(), box.yMin() + 15);
}

TEST(Font, WrapsAtSpacesWithinTheWidth) {
  const Font& f = UiFont();
  const float size = 40;
  auto w = [&](const char* text) { return f.Measure(text, size).x; };
  struct Case {
    const char* name;
    std::string text;
    float maxWidth;
    std::vector<std::string> lines;
  };
  // In the greedy case the limit is the width of "one two", so "three" moves down. In "long word
  // then words", "WWWWW" starts its own line, fills it with three letters, and the two left over
  // share the next line with "b". Spaces at a break are dropped, while an indent stays and counts
  // towards the width.
  const Case cases[] = {
      {"fits", "one two three", w("one two three"), {"one two three"}},
      {"no width, no wrap", "one two three", 0, {"one two three"}},
      {"greedy", "one two three", w("one two"), {"one two", "three"}},
      {"a word per line", "one two three", w("three"), {"one", "two", "three"}},
      {"spaces at a break vanish", "one    two  ", w("two"), {"one", "two"}},
      {"newline still breaks", "a b\nc d", 1000, {"a b", "c d"}},
      {"blank lines stay", "A\n\nB", 1000, {"A", "", "B"}},
      {"wrap after a newline", "ab\ncd ef", std::max({w("ab"), w("cd"), w("ef")}), {"ab", "cd", "ef"}},
      {"indent kept", "  one two", w("  one"), {"  one", "two"}},
      {"long word breaks", "WWWWWWW", w("WWW"), {"WWW", "WWW", "W"}},
      {"long word then words", "a WWWWW b", w("WWW"), {"a", "WWW", "WW b"}},
      {"narrower than a letter", "WW", 1, {"W", "W"}},
      {"utf-8 stays whole",
       "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9",
       w("\xC3\xA9t\xC3\xA9"),
       {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (std::string_view line : f.WrapLines(c.text, size, c.maxWidth)) got.emplace_back(line);
    EXPECT_EQ(got, c.lines) << c.name;
    Vector2 m = f.Measure(c.text, size, c.maxWidth);
    EXPECT_NEAR(m.y, static_cast<float>(c.lines.size()) * size * f.lineHeight(), 1e-3f) << c.name;
    // Two kinds of case are exempt: a limit of 0 turns wrapping off, and a limit of 1 is narrower
    // than a letter, which is still placed whole on its own line.
    if (c.maxWidth > 1) {
      EXPECT_LE(m.x, c.maxWidth + 0.01f) << c.name;
    }
  }
}

TEST(Font, LayoutWrapsInsideTheBoxAndAlignsEachLine) {
  const Font& f = UiFont();
  const std::string sentence = "Swipe left and right to steer, buy the parts you like and race to the finish!";
  const float size = 40, lineStep = size * f.lineHeight();
  Rect box{50, 100, 300, 400};
  ASSERT_GT(f.Measure(sentence, size).x, 2 * box.width);  // would run far past both edges unwrapped
  const std::size_t lineCount = f.WrapLines(sentence, size, box.width).size();
  ASSERT_GE(lineCount, 3u);
  for (TextAlignment a : {TextAlignment::UpperLeft, TextAlignment::MiddleCenter, TextAlignment::LowerRight}) {
    std::vector<GlyphQuad> q;
    f.Layout(sentence, size, a, box, q);
    ASSERT_FALSE(q.empty());
    float top = q.front().max.y, bottom = q.front().min.y;
    for (const GlyphQuad& g : q) top = std::max(top, g.max.y), bottom = std::min(bottom, g.min.y);
    EXPECT_LE(top, box.yMax() + 1);
    EXPECT_GE(bottom, box.yMin() - 12);  // descenders may hang a little below
    // The glyphs of each line by their distance from the top of the block: each line sits inside the box and
    // against the edge (or around the centre) that the alignment names.
    std::map<int, std::pair<float, float>> lines;  // line index -> left and right ink
    for (const GlyphQuad& g : q) {
      int line = static_cast<int>(std::floor((top - (g.min.y + g.max.y) / 2) / lineStep));
      auto [it, fresh] = lines.try_emplace(line, g.min.x, g.max.x);
      it->second = {std::min(it->second.first, g.min.x), std::max(it->second.second, g.max.x)};
    }
    ASSERT_EQ(lines.size(), lineCount);
    // Relies on the enum running left, centre, right within each row, so the remainder by 3 is the
    // column: 0 compares left edges, 1 centres, 2 right edges.
    int column = static_cast<int>(a) % 3;
    for (auto [line, ink] : lines) {
      EXPECT_GE(ink.first, box.xMin() - 3) << line;
      EXPECT_LE(ink.second, box.xMax() + 3) << line;
      // Within a glyph's side bearing of the edge, or of the centre.
      float edge = column == 0 ? ink.first : column == 1 ? (ink.first + ink.second) / 2 : ink.second;
      float target = column == 0 ? box.xMin() : column == 1 ? box.center().x : box.xMax();
      EXPECT_NEAR(edge, target, 6) << "line " << line << " alignment " << static_cast<int>(a);
    }
  }
  // A world label lays out in a box without width: one line, however long.
  std::vector<GlyphQuad> q;
  // Zero width means no limit, as in the "no width, no wrap" case above, so the ink must be less
  // than one line step tall.
  f.Layout(sentence, size, TextAlignment::MiddleCenter, {0, 0, 0, 0}, q);
  float lo = q.front().min.y, hi = q.front().max.y;
  for (const GlyphQuad& g : q) lo = std::min(lo, g.min.y), hi = std::max(hi, g.max.y);
  EXPECT_LT(hi - lo, lineStep);
}

// The browser build ships the font cut to the atlas's glyphs (scripts/cut-font): it must bake the very same atlas
// and lay text out the same, or the browser's text would differ from the desktop's.
TEST(Font, TheCutFontBakesTheSameAtlas) {
  // The process id keeps test processes running side by side from overwriting each other's file.
  const std::filesystem::path cut =
      std::filesystem::temp_directory_path() / ("gd-cut-font-test-" + std::to_string(::getpid()) + ".ttf");
  const std::string command = std::string(GD_SOURCE_DIR "/scripts/cut-font '") + DefaultFontPath() + "' '" +
                              cut.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::string error;
  auto whole = Font::Load(DefaultFontPath(), 64, error);
  ASSERT_TRUE(whole) << error;
  auto small = Font::Load(cut.string(), 64, error);
  // The size is read before the file is removed, and the file is removed before the assertion that
  // could end the test early, so a failed load leaves nothing behind.
  const auto cutSize = std::filesystem::file_size(cut);
  std::filesystem::remove(cut);
  ASSERT_TRUE(small) << error;
  EXPECT_LT(cutSize, std::filesystem::file_size(DefaultFontPath()) / 10);
  EXPECT_EQ(small->atlasWidth(), whole->atlasWidth());
  EXPECT_EQ(small->atlasHeight(), whole->atlasHeight());
  EXPECT_TRUE(small->atlas() == whole->atlas());
  for (const char* text : {"GEAR DASH", "Claim x2  $1,250", "\xc3\x89quipe \xc3\xbf\xc2\xa9", "~!@#{}|"})
    EXPECT_EQ(small->Measure(text, 40, 300).x, whole->Measure(text, 40, 300).x) << text;
}

TEST(Font, DecodesUtf8AndReplacesBrokenBytes) {
  struct Case {
    std::string text;
    std::vector<std::uint32_t> codepoints;
  };
  // The last text is written as two literals because a hex escape takes in any hex digits that
  // follow, and B is one. It also shows that a bad byte uses up one position: the B after it is
  // still decoded.
  const Case cases[] = {
      {"A", {'A'}},
      {"\xC3\xA9", {0xE9}},        // é
      {"\xE2\x82\xAC", {0x20AC}},  // €
      {"\xC3", {0xFFFD}},          // cut short
      {"\xFF"
       "B",
       {0xFFFD, 'B'}},  // not a lead byte
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> got;
    // NextCodepoint moves `i` on itself; it has to advance even over a broken byte, or this loop
    // would not end.
    for (std::size_t i = 0; i < c.text.size();) got.push_back(NextCodepoint(c.text, i));
    EXPECT_EQ(got, c.codepoints) << c.text;
  }
  std::vector<GlyphQuad> q;
  UiFont().Layout("\xE2\x82\xAC", 40, TextAlignment::MiddleCenter, {0, 0, 100, 100}, q);
  EXPECT_EQ(q.size(), 1u);  // outside the atlas: drawn as '?'
}

TEST(SpriteImages, RingDiscBadgeAndCheckerShapes) {
  RgbaImage img;
  std::string error;
  // The image is reset first, so a shape that fails to draw cannot pass on the pixels of the one
  // before.
  auto make = [&](const char* json) {
    img = {};
    EXPECT_TRUE(RasterizeSprite(nlohmann::json::parse(json), &UiFont(), img, error)) << error;
  };
  // Image rows count down from the top, the reverse of the layout's y.
  make(R"({"kind": "ring", "size": [64, 64], "fill": "#ff0000", "thickness": 0.2})");
  EXPECT_EQ(img.At(32, 32).a, 0);    // hollow
  EXPECT_GT(img.At(32, 2).a, 0.9f);  // the rim at the top
  EXPECT_FLOAT_EQ(img.At(32, 2).r, 1);
  EXPECT_EQ(img.At(0, 0).a, 0);  // outside the circle
  // The disc's diameter is the shorter side, 32, centred in 64: it spans x 16 to 48, which leaves
  // x = 2 clear.
  make(R"({"kind": "disc", "size": [64, 32], "fill": "#00ff00"})");
  EXPECT_EQ(img.width, 64);
  EXPECT_EQ(img.height, 32);
  EXPECT_GT(img.At(32, 16).a, 0.99f);
  EXPECT_EQ(img.At(2, 16).a, 0);  // the disc fits the shorter side
  make(R"({"kind": "badge", "shape": "circle", "size": [128, 128], "fill": "#0000ff", "border": "#ffffff",
           "text": "BRAND", "textColor": "#ff0000"})");
  EXPECT_GT(img.At(64, 2).r, 0.9f);  // white rim
  EXPECT_GT(img.At(64, 2).b, 0.9f);
  EXPECT_LT(img.At(64, 20).r, 0.1f);  // blue inside, above the text
  EXPECT_GT(img.At(64, 20).b, 0.9f);
  // Low blue rules out both the blue fill and the white rim, so this counts the red lettering in a
  // window around the middle.
  int red = 0;
  for (int y = 40; y < 88; ++y)
    for (int x = 10; x < 118; ++x) red += img.At(x, y).r > 0.8f && img.At(x, y).b < 0.3f;
  EXPECT_GT(red, 50);  // the printed name
  // Four by two cells over 40 x 20 are 10 pixels square. Squares whose column plus row is even
  // take the fill: (15, 15) is column 1, row 1, sum 2, so white; (15, 5) has sum 1, so black.
  make(R"({"kind": "checker", "size": [40, 20], "fill": "#ffffff", "border": "#000000", "cells": [4, 2]})");
  EXPECT_GT(img.At(5, 5).r, 0.99f);  // the first square is the fill's
  EXPECT_LT(img.At(15, 5).r, 0.01f);
  EXPECT_LT(img.At(5, 15).r, 0.01f);
  EXPECT_GT(img.At(15, 15).r, 0.99f);
  EXPECT_GT(img.At(35, 15).a, 0.99f) << "opaque to the corner";
  // A flame: a hot core at the base in the fill's colour, the edge in the border's, a narrow tongue at the top.
  make(R"({"kind": "flame", "size": [40, 100], "fill": "#ffffff", "border": "#ff0000"})");
  EXPECT_GT(img.At(20, 80).a, 0.9f);
  // White and red both have full red, so blue is what tells the core from the edge.
  EXPECT_GT(img.At(20, 80).b, 0.5f) << "white core";
  EXPECT_EQ(img.At(1, 80).a, 0) << "round base, clear corners";
  EXPECT_EQ(img.At(12, 10).a, 0) << "narrow near the tip";
  EXPECT_GT(img.At(20, 10).a, 0.1f);
  EXPECT_LT(img.At(20, 10).b, 0.3f) << "the tip in the border's red";
}

TEST(SpriteImages, MalformedDescriptionsNameTheField) {
  // The second item is the word the error must contain. A description that is not an object is
  // reported under "kind".
  const std::pair<const char*, const char*> cases[] = {
      {R"([1, 2])", "kind"},
      {R"({"kind": "star", "size": [8, 8]})", "kind"},
      {R"({"kind": "disc"})", "size"},
      {R"({"kind": "disc", "size": [0, 8]})", "size"},
      {R"({"kind": "disc", "size": [8, 8], "fill": "red"})", "fill"},
      {R"({"kind": "ring", "size": [8, 8], "thickness": 2})", "thickness"},
      {R"({"kind": "badge", "size": [8, 8], "shape": "hexagon"})", "shape"},
      {R"({"kind": "checker", "size": [8, 8], "cells": [0, 2]})", "cells"},
  };
  for (auto [json, field] : cases) {
    RgbaImage img;
    std::string error;
    EXPECT_FALSE(RasterizeSprite(nlohmann::json::parse(json), nullptr, img, error)) << json;
    EXPECT_NE(error.find(field), std::string::npos) << json << " -> " << error;
  }
}

TEST(SpriteImages, HexColours) {
  Color c;
  EXPECT_TRUE(ParseHexColor("#ff8000", c));
  // Hex 80 is 128 and channels are divided by 255, giving about 0.502. A fourth pair of digits, as
  // in the next colour, is the alpha.
  EXPECT_FLOAT_EQ(c.g, 128 / 255.0f);
  EXPECT_TRUE(ParseHexColor("#00000080", c));
  EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
  for (const char* bad : {"ff8000", "#ff80", "#gg0000", ""}) EXPECT_FALSE(ParseHexColor(bad, c)) << bad;
}

}  // namespace
}  // namespace gd::gl
