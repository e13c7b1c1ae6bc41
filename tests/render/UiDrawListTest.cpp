// The UI as triangles: canvas scaling, order, group alpha, fills and the joystick.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/Engine.h"
#include "platform/input/Joystick.h"
#include "platform/render/gl/Font.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/UiDrawList.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace gd::gl {
namespace {

// Builds small scenes in a real engine, turns them into triangles and checks the result in screen
// pixels, measured from the bottom-left corner. A Ui owns the engine and starts with one canvas; a
// test adds images or labels, then Build makes a new draw list from the scene as it stands, so a
// later change needs another Build to show. Vertices come out in drawing order, six to a plain
// image or glyph, so the tests find the first, second and third quad at 0, 6 and 12.
struct Ui {
  Engine e;
  Canvas* canvas;
  Ui(int w = 540, int h = 960) {
    e.input().SetScreenSize(w, h);
    canvas = e.scene().CreateObject("Canvas")->AddComponent<Canvas>();
  }
  // An image of `size` canvas pixels with its bottom-left corner at `corner`.
  Image* MakeImage(const char* name, Vector2 corner, Vector2 size, Color color, Transform* parent = nullptr) {
    GameObject* o = e.scene().CreateObject(name, parent ? parent : canvas->transform());
    auto* r = o->AddComponent<RectTransform>();
    // Anchor point and pivot both at the bottom-left make anchoredPosition the image's corner,
    // counted from its parent's corner: a 100-pixel handle at {50, 50} in a 200-pixel base is
    // centred.
    r->SetPointAnchors({0, 0});
    r->pivot = {0, 0};
    r->anchoredPosition = corner;
    r->sizeDelta = size;
    auto* img = o->AddComponent<Image>();
    img->color = color;
    return img;
  }
  UiDrawList Build(const Font* font = nullptr) {
    UiDrawList list;
    Vector2 screen{static_cast<float>(e.input().screenWidth()), static_cast<float>(e.input().screenHeight())};
    list.Build(e.scene(), screen, font);
    return list;
  }
};

Rect Extent(const UiDrawList& list, int firstVertex, int count) {
  // The search starts from a real vertex, so the range must hold at least one.
  Vector2 lo = list.vertices()[static_cast<std::size_t>(firstVertex)].position, hi = lo;
  for (int i = firstVertex; i < firstVertex + count; ++i) {
    Vector2 p = list.vertices()[static_cast<std::size_t>(i)].position;
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

TEST(UiDrawList, ScalesTheReferenceCanvasToTheScreen) {
  Ui ui(540, 960);  // half the 1080 x 1920 reference
  ui.MakeImage("Panel", {100, 200}, {400, 100}, Color::Red());
  UiDrawList list = ui.Build();
  ASSERT_EQ(list.vertices().size(), 6u);
  Rect r = Extent(list, 0, 6);
  // 540 / 1080 gives a scale of 0.5: the corner {100, 200} lands at {50, 100}, and 400 x 100
  // shrinks to 200 x 50.
  EXPECT_FLOAT_EQ(r.x, 50);
  EXPECT_FLOAT_EQ(r.y, 100);
  EXPECT_FLOAT_EQ(r.width, 200);
  EXPECT_FLOAT_EQ(r.height, 50);
  EXPECT_EQ(list.batches().front().texture, UiTexture::White);
}

// With a notch and a gesture bar, a backdrop stretched over the canvas is drawn on to the screen's edges, while a
// button on the canvas's bottom edge stays above the gesture bar and a panel parked above the canvas is not drawn.
TEST(UiDrawList, BackdropsBleedPastTheSafeAreaAndButtonsStayInside) {
  Ui ui(540, 960);
  // The insets are in screen pixels: 40 at the bottom and 60 at the top, which leaves the canvas
  // the rows from 40 to 900.
  ui.e.input().SetSafeInsets({0, 40, 0, 60});
  GameObject* backdrop = ui.e.scene().CreateObject("Backdrop", ui.canvas->transform());
  backdrop->AddComponent<RectTransform>()->SetStretch(0, 0, 0, 0);
  backdrop->AddComponent<Image>()->color = Color::Black();
  Image* button = ui.MakeImage("Button", {0, 0}, {300, 100}, Color::Red());
  button->gameObject()->AddComponent<Button>();
  // A panel slid up out of view, parked just above the canvas: it must not show under the notch.
  ui.MakeImage("Parked", {0, 1820}, {300, 200}, Color::Green());
  UiDrawList list = ui.Build();
  // Two quads, backdrop and button; the parked panel adds none. At half scale it starts 910 pixels
  // above the canvas's bottom, at 950, which is past the safe top of 900 but still on the screen,
  // so it would show if it were drawn.
  ASSERT_EQ(list.vertices().size(), 12u);
  Rect back = Extent(list, 0, 6), pressed = Extent(list, 6, 6);
  EXPECT_FLOAT_EQ(back.yMin(), 0);
  EXPECT_FLOAT_EQ(back.yMax(), 960);
  EXPECT_FLOAT_EQ(pressed.yMin(), 40);
  ASSERT_EQ(list.buttons().size(), 1u);
  EXPECT_FLOAT_EQ(list.buttons()[0].bounds.yMin(), 40);
}

TEST(UiDrawList, LaterSiblingsAndHigherCanvasesDrawOnTop) {
  Ui ui;
  ui.MakeImage("Back", {0, 0}, {10, 10}, Color::Red());
  ui.MakeImage("Front", {0, 0}, {10, 10}, Color::Green());
  Canvas* overlay = ui.e.scene().CreateObject("Overlay")->AddComponent<Canvas>();
  overlay->sortOrder = 5;
  ui.MakeImage("Top", {0, 0}, {10, 10}, Color{0, 0, 1, 1}, overlay->transform());
  // Canvases are ordered by sortOrder, 1 before 5, and images within a canvas by child order, so
  // Top is the last quad.
  ui.canvas->sortOrder = 1;  // still below the overlay
  UiDrawList list = ui.Build();
  ASSERT_EQ(list.vertices().size(), 18u);
  EXPECT_EQ(list.vertices()[0].color, Color::Red());
  EXPECT_EQ(list.vertices()[6].color, Color::Green());
  // The extra parentheses keep the macro from splitting the braces at their commas.
  EXPECT_EQ(list.vertices()[12].color, (Color{0, 0, 1, 1}));
}

TEST(UiDrawList, GroupAlphaFadesTheSubtreeAndInactiveObjectsVanish) {
  Ui ui;
  Image* parent = ui.MakeImage("Panel", {0, 0}, {100, 100}, Color{1, 1, 1, 0.5f});
  // Group alpha multiplies the panel itself and what is under it: the panel gives 0.5 x 0.5 =
  // 0.25. The child gets 1 x 0.5 = 0.5, because the alpha in the panel's own colour does not pass
  // down.
  parent->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  ui.MakeImage("Child", {0, 0}, {10, 10}, Color::White(), parent->transform());
  Image* hidden = ui.MakeImage("Hidden", {0, 0}, {10, 10}, Color::White());
  hidden->gameObject()->SetActive(false);
  // A fully transparent image adds no vertices, like the inactive one, which leaves 12 for the
  // panel and its child.
  Image* clear = ui.MakeImage("Clear", {0, 0}, {10, 10}, Color::Clear());
  (void)clear;
  UiDrawList list = ui.Build();
  ASSERT_EQ(list.vertices().size(), 12u);
  EXPECT_FLOAT_EQ(list.vertices()[0].color.a, 0.25f);
  EXPECT_FLOAT_EQ(list.vertices()[6].color.a, 0.5f);
}

TEST(UiDrawList, FilledImagesShowTheirShare) {
  struct Case {
    FillMethod method;
    float amount;
    float width, height;  // of the drawn extent, screen pixels
  };
  const Case cases[] = {
      {FillMethod::Horizontal, 0.25f, 25, 100},
      {FillMethod::Vertical, 0.5f, 100, 50},
      {FillMethod::Radial360, 0.25f, 50, 50},  // the top-right quarter
      {FillMethod::Horizontal, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The screen is the size of the reference, so canvas pixels are screen pixels here.
    Ui ui(1080, 1920);
    Image* img = ui.MakeImage("Bar", {0, 0}, {100, 100}, Color::White());
    img->type = ImageType::Filled;
    img->fillMethod = c.method;
    img->SetFillAmount(c.amount);
    UiDrawList list = ui.Build();
    if (c.amount == 0) {
      EXPECT_TRUE(list.vertices().empty());
      continue;
    }
    Rect r = Extent(list, 0, static_cast<int>(list.vertices().size()));
    EXPECT_NEAR(r.width, c.width, 0.01f) << static_cast<int>(c.method);
    EXPECT_NEAR(r.height, c.height, 0.01f) << static_cast<int>(c.method);
    // Width and height would be the same for any quarter; starting at x = 50 places it in the
    // right half.
    if (c.method == FillMethod::Radial360) {
      EXPECT_NEAR(r.x, 50, 0.01f);
    }
  }
}

TEST(UiDrawList, PressedJoystickFollowsTheFinger) {
  Ui ui(1080, 1920);
  Image* base = ui.MakeImage("Joystick", {440, 200}, {200, 200}, Color::White());
  auto* stick = base->gameObject()->AddComponent<Joystick>();
  stick->handleRange = 100;
  ui.MakeImage("Handle", {50, 50}, {100, 100}, Color::Red(), base->transform());
  UiDrawList rest = ui.Build();
  ASSERT_EQ(rest.vertices().size(), 12u);
  EXPECT_FLOAT_EQ(Extent(rest, 0, 6).center().x, 540);

  // The press gets a frame of its own, so that the stick takes its centre from there; the move is
  // then read against that centre: 850 - 800 = 50, half of the handleRange of 100.
  ui.e.input().PointerDown(0, {800, 1000});
  ui.e.Tick(1 / 60.0f);
  ui.e.input().PointerMove(0, {850, 1000});
  ui.e.Tick(1 / 60.0f);
  ASSERT_TRUE(stick->pressed());
  UiDrawList held = ui.Build();
  Rect ring = Extent(held, 0, 6), handle = Extent(held, 6, 6);
  EXPECT_FLOAT_EQ(ring.center().x, 800);
  EXPECT_FLOAT_EQ(ring.center().y, 1000);
  EXPECT_FLOAT_EQ(handle.center().x, 850);  // half a deflection: 50 of 100
  EXPECT_FLOAT_EQ(handle.center().y, 1000);

  // Hiding the background drops the ring's quad and keeps the handle's.
  stick->backgroundVisible = false;
  EXPECT_EQ(ui.Build().vertices().size(), 6u);
}

TEST(UiDrawList, TextUsesTheFontAtlasAndScalesWithTheCanvas) {
  std::string error;
  auto font = Font::Load(DefaultFontPath(), 64, error);
  ASSERT_TRUE(font) << error;
  auto glyphHeight = [&](int screenW, int screenH) {
    Ui ui(screenW, screenH);
    GameObject* o = ui.e.scene().CreateObject("Label", ui.canvas->transform());
    auto* r = o->AddComponent<RectTransform>();
    r->sizeDelta = {600, 200};
    auto* t = o->AddComponent<Text>();
    t->text = "H";
    t->fontSize = 100;
    UiDrawList list = ui.Build(font.get());
    EXPECT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches().front().texture, UiTexture::Font);
    return Extent(list, 0, 6).height;
  };
  float full = glyphHeight(1080, 1920), half = glyphHeight(540, 960);
  EXPECT_GT(full, 50);
  EXPECT_NEAR(half, full / 2, 1.5f);
}

TEST(UiDrawList, LongTextWrapsInsideItsRect) {
  std::string error;
  auto font = Font::Load(DefaultFontPath(), 64, error);
  ASSERT_TRUE(font) << error;
  Ui ui(540, 960);  // half scale: the 800-pixel box is 400 screen pixels wide
  GameObject* o = ui.e.scene().CreateObject("TutorialText", ui.canvas->transform());
  auto* r = o->AddComponent<RectTransform>();
  r->sizeDelta = {800, 400};
  auto* t = o->AddComponent<Text>();
  t->text = "Drag your finger left and right to steer the runner through the gates and pick up the money";
  t->fontSize = 44;
  UiDrawList list = ui.Build(font.get());
  // Extent reads the first vertex, so an empty list has to stop the test here.
  ASSERT_FALSE(list.vertices().empty());
  Rect ink = Extent(list, 0, static_cast<int>(list.vertices().size()));
  Rect box = r->screenRect();
  EXPECT_GE(ink.xMin(), box.xMin() - 2);
  EXPECT_LE(ink.xMax(), box.xMax() + 2);
  // A font size of 44 at half scale is 22 screen pixels, so the ink has to be taller than 44.
  EXPECT_GT(ink.height, 2 * 22.0f);  // more than one line of 22-pixel text
}

// A list kept from frame to frame reuses the texts it laid out last time; whatever changes about a text (its
// string, size, alignment, box, a text drawn before it, the font) must give what a fresh list draws.
TEST(UiDrawList, AKeptListDrawsEachChangedTextAsAFreshOneDoes) {
  std::string error;
  // The second font is the same file baked at 32 instead of 64, so text kept from the first would
  // carry the wrong atlas coordinates.
  auto font = Font::Load(DefaultFontPath(), 64, error), other = Font::Load(DefaultFontPath(), 32, error);
  ASSERT_TRUE(font && other) << error;
  Ui ui(540, 960);
  auto label = [&](const char* name, const char* text) {
    GameObject* o = ui.e.scene().CreateObject(name, ui.canvas->transform());
    auto* r = o->AddComponent<RectTransform>();
    r->sizeDelta = {600, 200};
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = 60;
    return t;
  };
  Text* score = label("Score", "120");
  Text* title = label("Title", "Level 3");
  UiDrawList kept;
  const Vector2 screen{540, 960};
  // The lambdas below capture this by reference, so the last change can swap the font for both
  // lists at once.
  const Font* drawnWith = font.get();
  // Builds the scene into the kept list and into a new one, then compares sizes before indexing
  // both. A failed ASSERT returns from this lambda and not from the test, so the later changes
  // still run. Positions and atlas coordinates are compared; colours are not.
  auto same = [&](const char* change) {
    kept.Build(ui.e.scene(), screen, drawnWith);
    UiDrawList fresh;
    fresh.Build(ui.e.scene(), screen, drawnWith);
    ASSERT_EQ(kept.vertices().size(), fresh.vertices().size()) << change;
    for (std::size_t i = 0; i < fresh.vertices().size(); ++i) {
      const UiVertex &a = kept.vertices()[i], &b = fresh.vertices()[i];
      ASSERT_TRUE(a.position == b.position && a.uv == b.uv) << change << ": vertex " << i;
    }
  };
  same("first build");
  // The changes add up: each runs on the scene left by the one before. "nothing" comes first, when
  // the kept texts can be reused whole. Hiding Score makes Title the first text drawn, and showing
  // it again makes Title the second, so texts kept by position have to be matched afresh both
  // times.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"nothing", [] {}},
      {"the string", [&] { score->text = "1,250"; }},
      {"the size", [&] { score->fontSize = 80; }},
      {"the alignment", [&] { title->alignment = TextAlignment::UpperLeft; }},
      {"the box", [&] { title->GetComponent<RectTransform>()->anchoredPosition = {30, -200}; }},
      {"a text before it gone", [&] { score->gameObject()->SetActive(false); }},
      {"a text before it back", [&] { score->gameObject()->SetActive(true); }},
      {"the font", [&] { drawnWith = other.get(); }},
  };
  for (const auto& [change, apply] : changes) {
    apply();
    same(change);
  }
}

}  // namespace
}  // namespace gd::gl
