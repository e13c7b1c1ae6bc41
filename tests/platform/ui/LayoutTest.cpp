/*
 * Checks where UI elements land, from anchors, pivots and parents up to screen pixels and scrolled
 * content. The shared fixture owns an Engine with one canvas, and elements hang under that canvas
 * unless a parent is given. A test sets public fields, or the screen through input(), and then
 * asks for a rectangle. No tick runs in between, so an answer has to follow the values as they
 * stand when it is asked for. Coordinates start at the bottom left with y upwards, and a test that
 * sets no screen size works on 1080 x 1920.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace gd {
namespace {

// Compares the four numbers to within 0.001. A mismatch is reported at these lines and not at the
// caller's, so table-driven callers set SCOPED_TRACE first to name the case. EXPECT lets the
// remaining sides be reported too.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

// The members build on one another in declaration order: the engine's scene makes the canvas
// object, which then gets its Canvas. Keep that order. The raw pointers are for use only while
// this Ui lives.
struct Ui {
  Engine e;
  GameObject* canvasObject = e.scene().CreateObject("Canvas");
  Canvas* canvas = canvasObject->AddComponent<Canvas>();

  // Without a parent the element goes straight under the canvas. It keeps the default fields,
  // which centre it: anchors and pivot in the middle.
  RectTransform* Add(const char* name, Transform* parent = nullptr) {
    GameObject* o = e.scene().CreateObject(name, parent ? parent : &canvasObject->transform());
    return o->AddComponent<RectTransform>();
  }
};

// The rectangle's size is the anchor span plus sizeDelta, and its pivot sits at the matching point
// of the span moved by anchoredPosition. For "stretch with insets" the size is 1080 - 100 = 980 by
// 1920 - 200 = 1720 and the pivot (540 + 10, 960 - 20) = (550, 940), so the corner is (550 - 490,
// 940 - 860) = (60, 80).
TEST(RectTransform, AnchorsPivotAndOffsets) {
  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;
  };
  // The canvas is 1080 x 1920 at the default screen.
  const Case cases[] = {
      {"centred point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {200, 100}, {20, 30, 200, 100}},
      {"top-right, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100}, {870, 1810, 200, 100}},
      {"pivot off the anchor", {0.5f, 0}, {0.5f, 0}, {0, 1}, {0, 400}, {300, 100}, {540, 300, 300, 100}},
      {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
      {"stretch with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {10, -20}, {-100, -200}, {60, 80, 980, 1720}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 160}, {0, 1760, 1080, 160}},
      {"partial anchors", {0.25f, 0.25f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {270, 480, 540, 480}},
  };
  for (const Case& c : cases) {
    Ui ui;
    RectTransform* r = ui.Add("E");
    r->anchorMin = c.anchorMin;
    r->anchorMax = c.anchorMax;
    r->pivot = c.pivot;
    r->anchoredPosition = c.anchoredPosition;
    r->sizeDelta = c.sizeDelta;
    SCOPED_TRACE(c.what);
    ExpectRect(r->rect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
  }
}

TEST(RectTransform, NestedElementsLayOutInTheirParentsRect) {
  Ui ui;
  RectTransform* panel = ui.Add("Panel");
  panel->SetStretch(100, 200, 100, 200);  // 880 x 1520 from (100, 200)
  RectTransform* header = ui.Add("Header", &panel->gameObject()->transform());
  // Both anchors lie on the panel's top edge, so the width follows the panel (880 - 40 = 840)
  // while the height is sizeDelta's own 100. The top is 1720 - 20 = 1700, which puts the lower
  // edge at 1600.
  header->anchorMin = {0, 1};
  header->anchorMax = {1, 1};
  header->pivot = {0.5f, 1};
  header->sizeDelta = {-40, 100};
  header->anchoredPosition = {0, -20};
  RectTransform* icon = ui.Add("Icon", &header->gameObject()->transform());
  // This sets the pivot along with the anchors. The icon's left middle is therefore placed 10
  // right of the header's left middle, (120, 1650), giving x = 130 and y = 1650 - 25 = 1625.
  icon->SetPointAnchors({0, 0.5f});
  icon->sizeDelta = {50, 50};
  icon->anchoredPosition = {10, 0};

  ExpectRect(panel->rect(), 100, 200, 880, 1520);
  ExpectRect(header->rect(), 120, 1600, 840, 100);
  ExpectRect(icon->rect(), 130, 1625, 50, 50);

  // Moving the parent moves the subtree.
  panel->anchoredPosition.x += 30;
  // The icon is two levels below the panel and was already asked for its rect above, so this also
  // shows that an earlier answer is not handed out again.
  ExpectRect(icon->rect(), 160, 1625, 50, 50);
}

TEST(Canvas, ScalesTheReferenceResolutionToTheScreen) {
  struct Case {
    int w, h;
    float match, scale, canvasW, canvasH;
  };
  // Match 0 takes the width's ratio to the reference, 1 the height's, and values between blend
  // them as powers. In the last case the ratios are 2 and 1, so the scale is 2^0.5 x 1^0.5 =
  // 1.41421, where a plain average would give 1.5. The canvas size is the screen divided by the
  // scale: 2160 / 1.41421 = 1527.351.
  const Case cases[] = {
      {1080, 1920, 0, 1, 1080, 1920},
      {540, 960, 0, 0.5f, 1080, 1920},
      {1080, 2400, 0, 1, 1080, 2400},
      {1080, 2400, 1, 1.25f, 864, 1920},
      {2160, 1920, 0.5f, 1.41421f, 1527.351f, 1357.645f},
  };
  for (const Case& c : cases) {
    Ui ui;
    ui.e.input().SetScreenSize(c.w, c.h);
    ui.canvas->matchWidthOrHeight = c.match;
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_NEAR(ui.canvas->scaleFactor(), c.scale, 1e-4f);
    ExpectRect(ui.canvas->rect(), 0, 0, c.canvasW, c.canvasH);
  }
  Ui ui;
  // In this mode the screen's size no longer counts: 540 x 960 would give 0.5 in the table above
  // and gives 1 here.
  ui.canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
  ui.e.input().SetScreenSize(540, 960);
  EXPECT_EQ(ui.canvas->scaleFactor(), 1.0f);
}

// A phone at 390 x 844 CSS pixels and 3 device pixels each, with a notch (47 px) and a gesture bar (34 px): the
// canvas is the band between them, so what is anchored to its edges stays out of both.
TEST(Canvas, LaysOutInsideTheSafeArea) {
  Ui ui;
  ui.e.input().SetScreenSize(1170, 2532);
  // The order is left, bottom, right, top, in device pixels: 34 x 3 = 102 at the bottom and 47 x 3
  // = 141 at the top.
  ui.e.input().SetSafeInsets({0, 102, 0, 141});
  RectTransform* bottom = ui.Add("BottomButton");
  bottom->SetPointAnchors({0.5f, 0});
  bottom->sizeDelta = {600, 170};
  // the pivot is the anchor: its lower edge on the canvas's
  RectTransform* top = ui.Add("TopPanel");
  top->SetPointAnchors({1, 1});
  top->sizeDelta = {300, 90};
  // its corner in the canvas's
  const Rect b = bottom->screenRect(), t = top->screenRect();
  EXPECT_NEAR(b.yMin(), 102, 1e-2f);
  EXPECT_NEAR(t.yMax(), 2532 - 141, 1e-2f);
  EXPECT_NEAR(t.xMax(), 1170, 1e-2f);
  // The reference fits the band, not the whole screen: the canvas stays about 1920 tall.
  EXPECT_NEAR(ui.canvas->rect().height * ui.canvas->scaleFactor(), 2532 - 102 - 141, 1e-2f);

  struct Case {
    const char* what;
    SafeInsets insets;
    Rect safe;
  };
  // The last case adds up to 700 + 700 = 1400 of 2532 pixels, more than half, so the safe area
  // falls back to the whole screen.
  const Case cases[] = {
      {"none", {}, {0, 0, 1170, 2532}},
      {"a landscape notch on the left", {132, 0, 0, 0}, {132, 0, 1038, 2532}},
      {"more than half the height: not a phone's, ignored", {0, 700, 0, 700}, {0, 0, 1170, 2532}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.e.input().SetSafeInsets(c.insets);
    const Rect safe = CurrentSafeArea();
    ExpectRect(safe, c.safe.x, c.safe.y, c.safe.width, c.safe.height);
  }
  // Negative insets are refused and the last good ones kept.
  ui.e.input().SetSafeInsets({0, 102, 0, 141});
  // The loop left its 700s in place, so good insets are set again first. A bottom of 102
  // afterwards shows that -5 was neither stored nor turned into 0.
  ui.e.input().SetSafeInsets({0, -5, 0, 141});
  EXPECT_EQ(ui.e.input().safeInsets(), (SafeInsets{0, 102, 0, 141}));
}

TEST(RectTransform, ScreenRectFollowsCanvasScaleAndLocalScale) {
  Ui ui;
  ui.e.input().SetScreenSize(540, 960);
  RectTransform* button = ui.Add("Button");
  button->SetPointAnchors({0, 0});
  button->anchoredPosition = {100, 200};
  button->sizeDelta = {200, 100};
  // The scale is 540 / 1080 = 0.5, which halves position and size alike.
  ExpectRect(button->screenRect(), 50, 100, 100, 50);
  EXPECT_TRUE(button->ContainsScreenPoint({50, 100}));
  // The upper right corner, (50 + 100, 100 + 50), still counts as inside, as the lower left one
  // does; one pixel further right is out.
  EXPECT_TRUE(button->ContainsScreenPoint({150, 150}));
  EXPECT_FALSE(button->ContainsScreenPoint({151, 150}));

  // A punch-scaled parent grows its children about its own pivot.
  ui.e.input().SetScreenSize(1080, 1920);
  RectTransform* group = ui.Add("Group");
  group->sizeDelta = {400, 400};  // centred at (540, 960)
  RectTransform* child = ui.Add("Child", &group->gameObject()->transform());
  child->sizeDelta = {100, 100};
  child->anchoredPosition = {100, 0};
  group->transform()->SetLocalScale({2, 2, 1});
  // rect() leaves local scale out, while displayedRect() applies it. The child's centre is 100
  // right of the group's pivot at x = 540; doubled, that is 740, and a width of 200 starts at 640.
  ExpectRect(child->rect(), 590, 910, 100, 100);
  ExpectRect(child->displayedRect(), 640, 860, 200, 200);
}

// Rects are kept between asks. Each change below is made once after every rect was asked for and once on a fresh
// copy that was never asked: the answers must be the same to the bit.
TEST(RectTransform, KeptRectsFollowEveryInput) {
  // Each member's initialiser uses the ones above it: the leaf hangs under "Plain", which hangs
  // under the panel. Reordering them would read pointers not yet set.
  struct Tree {
    Ui ui;
    RectTransform* panel = Stretched("Panel", nullptr, 100, 200, 100, 200);
    GameObject* plain = ui.e.scene().CreateObject("Plain", panel->transform());  // no rect transform of its own
    RectTransform* leaf = Leaf();
    RectTransform* side = Stretched("Side", nullptr, 500, 900, 20, 40);

    RectTransform* Stretched(const char* name, Transform* parent, float l, float b, float r, float t) {
      RectTransform* rt = ui.Add(name, parent);
      rt->SetStretch(l, b, r, t);
      return rt;
    }
    RectTransform* Leaf() {
      RectTransform* rt = ui.Add("Leaf", &plain->transform());
      rt->anchorMin = {0.25f, 0.5f};
      rt->anchorMax = {0.75f, 0.5f};
      rt->pivot = {0, 1};
      rt->anchoredPosition = {12, -7};
      rt->sizeDelta = {-30, 90};
      return rt;
    }
    // Gives four entries per element, copied out so that they outlast later changes. Asking is
    // also what fills the kept rects.
    std::vector<Rect> Ask() const {
      std::vector<Rect> out;
      for (const RectTransform* r : {panel, leaf, side}) {
        out.push_back(r->rect());
        out.push_back(r->displayedRect());
        out.push_back(r->screenRect());
        const Vector2 p = r->pivotPosition();
        // Not an area: the pivot, the scale and whether a canvas was found, packed into a Rect so
        // that one comparison covers them too.
        out.push_back({p.x, p.y, r->scaleFactor(), r->canvas() ? 1.0f : 0.0f});
      }
      return out;
    }
  };
  struct Case {
    const char* what;
    void (*change)(Tree&);
  };
  const Case cases[] = {
      {"its own fields", [](Tree& t) { t.leaf->sizeDelta.x += 40, t.leaf->pivot = {1, 0}; }},
      {"a parent's anchors", [](Tree& t) { t.panel->anchorMax = {0.6f, 0.9f}; }},
      {"a parent's scale", [](Tree& t) { t.panel->transform()->SetLocalScale({1.5f, 0.5f, 1}); }},
      {"its own scale", [](Tree& t) { t.leaf->transform()->SetLocalScale({2, 2, 1}); }},
      {"re-parented into another rect", [](Tree& t) { t.leaf->transform()->SetParent(t.side->transform(), false); }},
      {"a plain parent re-parented", [](Tree& t) { t.plain->transform().SetParent(t.side->transform(), false); }},
      {"a plain parent given a rect", [](Tree& t) { t.plain->AddComponent<RectTransform>()->sizeDelta = {300, 50}; }},
      {"taken off the canvas", [](Tree& t) { t.panel->transform()->SetParent(nullptr, false); }},
      {"made a root canvas of its own", [](Tree& t) {
         // Detached first, so that the new Canvas has no other above it.
         t.panel->transform()->SetParent(nullptr, false);
         t.panel->gameObject()->AddComponent<Canvas>()->referenceResolution = {540, 960};
       }},
      {"the screen resized", [](Tree& t) { t.ui.e.input().SetScreenSize(720, 1600); }},
      {"safe-area insets", [](Tree& t) { t.ui.e.input().SetSafeInsets({30, 60, 0, 90}); }},
      {"the canvas's match", [](Tree& t) {
         // At 1080 x 1920 both ratios are 1 and match would make no difference. At 2400 tall it
         // moves the scale from 1 to 1.25.
         t.ui.e.input().SetScreenSize(1080, 2400);
         t.ui.canvas->matchWidthOrHeight = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Rect> before, asked, fresh;
    {
      // The block ends this tree and its engine before the fresh one is built.
      Tree t;
      before = t.Ask();
      c.change(t);
      asked = t.Ask();
    }
    {
      Tree t;
      c.change(t);
      fresh = t.Ask();
    }
    ASSERT_EQ(asked.size(), fresh.size());
    // Without this, a change that moves nothing would pass even if stale rects were returned.
    EXPECT_FALSE(std::equal(before.begin(), before.end(), fresh.begin(), SameBits<Rect>)) << "the change shows";
    for (std::size_t i = 0; i < asked.size(); ++i)
      EXPECT_TRUE(SameBits(asked[i], fresh[i])) << "answer " << i << ": " << asked[i].x << " " << asked[i].y << " "
                                                << asked[i].width << " " << asked[i].height << " against "
                                                << fresh[i].x << " " << fresh[i].y << " " << fresh[i].width << " "
                                                << fresh[i].height;
  }
}

TEST(ScrollRect, NormalisedPositionMovesTheContent) {
  Ui ui;
  RectTransform* view = ui.Add("View");
  view->sizeDelta = {500, 400};  // y from 760 to 1160
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  RectTransform* content = ui.Add("Content", &view->gameObject()->transform());
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1};
  content->sizeDelta = {0, 1000};
  scroll->content = content;

  struct Case {
    float position, top;
  };
  // The content is 1000 - 400 = 600 taller than the view, so position p puts its top at 1160 + (1
  // - p) x 600, or 1460 for 0.5. Positions outside 0 to 1 are clamped.
  for (Case c : {Case{1, 1160}, Case{0, 1760}, Case{0.5f, 1460}, Case{2, 1160}, Case{-1, 1760}}) {
    scroll->SetVerticalNormalizedPosition(c.position);
    EXPECT_NEAR(content->rect().yMax(), c.top, 1e-3f) << c.position;
  }
  // Relies on -1 being the last case above: what is read back is the clamped value.
  EXPECT_EQ(scroll->verticalNormalizedPosition(), 0.0f);

  // Content that fits stays at the top whatever the position.
  content->sizeDelta.y = 300;
  // 300 is less than the view's 400, so there is nothing to scroll and 0.2 must not shift the top.
  scroll->SetVerticalNormalizedPosition(0.2f);
  EXPECT_NEAR(content->rect().yMax(), 1160, 1e-3f);
}

}  // namespace
}  // namespace gd
