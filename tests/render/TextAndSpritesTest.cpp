// The font atlas and text layout, and sprite images from their descriptions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/render/gl/Font.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/SpriteImages.h"

namespace gd::gl {
namespace {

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
  EXPECT_LE(upperLeft.yMax(), box.yMax() + 1);
  EXPECT_GT(upperLeft.yMax(), box.yMax() - 15);
  Rect lowerRight = extent(TextAlignment::LowerRight);
  EXPECT_NEAR(lowerRight.xMax(), box.xMax(), 4);
  EXPECT_GE(lowerRight.yMin(), box.yMin() - 12);  // descenders may hang below
  EXPECT_LT(lowerRight.yMin(), box.yMin() + 15);
}

TEST(Font, DecodesUtf8AndReplacesBrokenBytes) {
  struct Case {
    std::string text;
    std::vector<std::uint32_t> codepoints;
  };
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
    for (std::size_t i = 0; i < c.text.size();) got.push_back(NextCodepoint(c.text, i));
    EXPECT_EQ(got, c.codepoints) << c.text;
  }
  std::vector<GlyphQuad> q;
  UiFont().Layout("\xE2\x82\xAC", 40, TextAlignment::MiddleCenter, {0, 0, 100, 100}, q);
  EXPECT_EQ(q.size(), 1u);  // outside the atlas: drawn as '?'
}

TEST(SpriteImages, RingDiscAndBadgeShapes) {
  RgbaImage img;
  std::string error;
  auto make = [&](const char* json) {
    img = {};
    EXPECT_TRUE(RasterizeSprite(nlohmann::json::parse(json), &UiFont(), img, error)) << error;
  };
  make(R"({"kind": "ring", "size": [64, 64], "fill": "#ff0000", "thickness": 0.2})");
  EXPECT_EQ(img.At(32, 32).a, 0);    // hollow
  EXPECT_GT(img.At(32, 2).a, 0.9f);  // the rim at the top
  EXPECT_FLOAT_EQ(img.At(32, 2).r, 1);
  EXPECT_EQ(img.At(0, 0).a, 0);  // outside the circle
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
  int red = 0;
  for (int y = 40; y < 88; ++y)
    for (int x = 10; x < 118; ++x) red += img.At(x, y).r > 0.8f && img.At(x, y).b < 0.3f;
  EXPECT_GT(red, 50);  // the printed name
}

TEST(SpriteImages, MalformedDescriptionsNameTheField) {
  const std::pair<const char*, const char*> cases[] = {
      {R"([1, 2])", "kind"},
      {R"({"kind": "star", "size": [8, 8]})", "kind"},
      {R"({"kind": "disc"})", "size"},
      {R"({"kind": "disc", "size": [0, 8]})", "size"},
      {R"({"kind": "disc", "size": [8, 8], "fill": "red"})", "fill"},
      {R"({"kind": "ring", "size": [8, 8], "thickness": 2})", "thickness"},
      {R"({"kind": "badge", "size": [8, 8], "shape": "hexagon"})", "shape"},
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
  EXPECT_FLOAT_EQ(c.g, 128 / 255.0f);
  EXPECT_TRUE(ParseHexColor("#00000080", c));
  EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
  for (const char* bad : {"ff8000", "#ff80", "#gg0000", ""}) EXPECT_FALSE(ParseHexColor(bad, c)) << bad;
}

}  // namespace
}  // namespace gd::gl
