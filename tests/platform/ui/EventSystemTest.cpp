#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/input/Joystick.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace gd {
namespace {

// The engine comes first because the input reference and the canvas are initialised from it. The
// button listeners keep `this`, so a Ui must stay where it was built.
struct Ui {
  Engine e;
  Input& in = e.input();
  Canvas* canvas = MakeCanvas("Canvas", 0);
  std::vector<std::string> clicks;

  Canvas* MakeCanvas(const char* name, int sortOrder) {
    auto* c = e.scene().CreateObject(name)->AddComponent<Canvas>();
    c->sortOrder = sortOrder;
    return c;
  }
  // A 200 x 200 button centred at `centre` (canvas pixels, bottom-left origin).
  Button* MakeButton(const char* name, Vector2 centre, Transform* parent = nullptr) {
    GameObject* o = e.scene().CreateObject(name, parent ? parent : canvas->transform());
    auto* r = o->AddComponent<RectTransform>();
    // Anchoring to the lower left corner with the pivot in the middle makes anchoredPosition the
    // button's centre, measured from the corner of whatever rect it is placed in.
    r->SetPointAnchors({0, 0});
    r->pivot = {0.5f, 0.5f};
    r->anchoredPosition = centre;
    r->sizeDelta = {200, 200};
    auto* b = o->AddComponent<Button>();
    b->targetGraphic = o->AddComponent<Image>();
    // The listener keeps its own copy of the name, so it does not rely on the caller's pointer
    // staying valid.
    std::string n = name;
    b->onClick.AddListener([this, n] { clicks.push_back(n); });
    return b;
  }
  void Tap(Vector2 p, int finger = 0) {
    // Press and release get a frame each, so the UI sees them as two steps.
    in.PointerDown(finger, p);
    e.Tick(0.02f);
    in.PointerUp(finger, p);
    e.Tick(0.02f);
  }
};

TEST(EventSystem, TapOnAButtonIsConsumedAndClicks) {
  Ui ui;
  ui.MakeButton("Start", {540, 300});
  ui.in.PointerDown(0, {540, 300});
  ui.in.PointerDown(1, {540, 1500});  // a gameplay finger elsewhere
  ui.e.Tick(0.02f);
  // Finger 0 landed on the button and is hidden from gameplay, so the one touch left is finger 1.
  ASSERT_EQ(ui.in.touchCount(), 1);
  EXPECT_EQ(ui.in.GetTouch(0).fingerId, 1);
  // The button covers 440 to 640 across and 200 to 400 up, so the finger moves but stays on it and
  // the release still clicks.
  ui.in.PointerMove(0, {560, 320});
  ui.e.Tick(0.02f);
  EXPECT_EQ(ui.in.touchCount(), 1);
  EXPECT_TRUE(ui.clicks.empty());  // a click needs the release
  ui.in.PointerUp(0, {560, 320});
  ui.e.Tick(0.02f);
  EXPECT_EQ(ui.in.touchCount(), 1);
  EXPECT_EQ(ui.clicks, (std::vector<std::string>{"Start"}));
}

TEST(EventSystem, ReleaseOffTheButtonDoesNotClickButStaysConsumed) {
  Ui ui;
  ui.MakeButton("Start", {540, 300});
  ui.in.PointerDown(0, {540, 300});
  ui.e.Tick(0.02f);
  ui.in.PointerUp(0, {540, 900});
  ui.e.Tick(0.02f);
  // y = 900 is far above the button's top edge at 400. The finger still belongs to the UI in the
  // frame of its release, so gameplay does not see a stray touch end.
  EXPECT_EQ(ui.in.touchCount(), 0);
  EXPECT_TRUE(ui.clicks.empty());
}

TEST(EventSystem, TopMostTargetWins) {
  // Later siblings over earlier ones, children over parents, higher sort orders over later-created canvases.
  Ui ui;
  ui.MakeButton("Under", {540, 960});
  Button* over = ui.MakeButton("Over", {600, 960});
  ui.MakeButton("Child", {150, 100}, over->transform());  // laid out in Over's rect: centred at (650, 960)
  Canvas* back = ui.MakeCanvas("Back", -1);
  ui.MakeButton("Back", {100, 100}, back->transform());
  ui.MakeButton("Front", {150, 100});  // on the sort-order-0 canvas, created before "Back"
  Canvas* popup = ui.MakeCanvas("Popup", 5);
  ui.MakeButton("Popup", {1000, 1800}, popup->transform());
  ui.MakeButton("Corner", {1000, 1800});

  struct Case {
    Vector2 at;
    const char* expected;
  };
  // Under covers x from 440 to 640, Over 500 to 700 and Child 550 to 750, so 460 hits Under alone
  // while 520 lies on both Under and Over. In the corner, 40 is on Back only and 120 is on Back
  // and Front. Popup wins over Corner, which lies at the same place and was created later, because
  // its canvas sorts higher.
  const Case cases[] = {
      {{460, 960}, "Under"}, {{520, 960}, "Over"},  {{700, 960}, "Child"},
      {{40, 100}, "Back"},   {{120, 100}, "Front"}, {{1000, 1800}, "Popup"},
  };
  for (const Case& c : cases) {
    ui.clicks.clear();
    ui.Tap(c.at);
    EXPECT_EQ(ui.clicks, (std::vector<std::string>{c.expected})) << c.expected;
  }
}

TEST(EventSystem, NonInteractableButtonDoesNotConsume) {
  Ui ui;
  Button* b = ui.MakeButton("Off", {540, 960});
  b->interactable = false;
  ui.in.PointerDown(0, {540, 960});
  ui.e.Tick(0.02f);
  // The press finds no control that takes it and therefore reaches gameplay.
  EXPECT_EQ(ui.in.touchCount(), 1);
  ui.in.PointerUp(0, {540, 960});
  ui.e.Tick(0.02f);
  EXPECT_TRUE(ui.clicks.empty());

  // Nor does an inactive one, or one under a non-interactable group.
  b->interactable = true;
  b->gameObject()->SetActive(false);
  ui.Tap({540, 960});
  EXPECT_TRUE(ui.clicks.empty());
  // Switched back on so that the group added next is the only thing that can stop the click.
  b->gameObject()->SetActive(true);
  ui.canvas->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  ui.Tap({540, 960});
  EXPECT_TRUE(ui.clicks.empty());
}

TEST(EventSystem, RaycastTargetsAboveAButtonDecide) {
  Ui ui;
  Button* b = ui.MakeButton("Play", {540, 960});
  // A label inside the button belongs to the button.
  GameObject* label = ui.e.scene().CreateObject("Label", b->transform());
  label->AddComponent<RectTransform>()->SetStretch(0, 0, 0, 0);
  label->AddComponent<Text>()->raycastTarget = true;
  ui.Tap({540, 960});
  EXPECT_EQ(ui.clicks.size(), 1u);

  // A full-screen image drawn over it blocks it, and the press goes to gameplay.
  GameObject* cover = ui.e.scene().CreateObject("Cover", ui.canvas->transform());
  cover->AddComponent<RectTransform>()->SetStretch(0, 0, 0, 0);
  // The image is left at its defaults, which already make it a raycast target. It has no control
  // to take the press, so it blocks the button without consuming the touch.
  cover->AddComponent<Image>();
  ui.in.PointerDown(0, {540, 960});
  ui.e.Tick(0.02f);
  EXPECT_EQ(ui.in.touchCount(), 1);
  ui.in.PointerUp(0, {540, 960});
  ui.e.Tick(0.02f);
  EXPECT_EQ(ui.clicks.size(), 1u);

  // Unless it lets presses through.
  cover->GetComponent<Image>()->raycastTarget = false;
  ui.Tap({540, 960});
  EXPECT_EQ(ui.clicks.size(), 2u);
  // Made a target again so that the canvas group alone lets the next press through.
  cover->GetComponent<Image>()->raycastTarget = true;
  cover->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  ui.Tap({540, 960});
  EXPECT_EQ(ui.clicks.size(), 3u);
}

TEST(EventSystem, HitTestingUsesScreenPixels) {
  Ui ui;
  ui.in.SetScreenSize(540, 960);  // half the reference: the button at canvas (540, 300) is at screen (270, 150)
  ui.MakeButton("Start", {540, 300});
  // On the half-size screen this pixel is canvas (1080, 600), well off the button. A hit here
  // would mean that screen and canvas pixels were mixed up.
  ui.Tap({540, 300});
  EXPECT_TRUE(ui.clicks.empty());
  ui.Tap({270, 150});
  EXPECT_EQ(ui.clicks.size(), 1u);
}

// The pass keeps its canvases and buttons while other objects come and go (a level's thousands of pick-ups), but a
// button or canvas made or destroyed after a hit test is seen by the next one, in the pass and in HitTest alike.
TEST(EventSystem, ButtonsAndCanvasesThatComeOrGoAreSeenAtTheNextTouch) {
  Ui ui;
  ui.Tap({540, 300});  // the pass has looked at the scene once
  for (int i = 0; i < 50; ++i) ui.e.scene().CreateObject("Pickup" + std::to_string(i))->AddComponent<Image>();
  Button* late = ui.MakeButton("Late", {540, 300});
  ui.Tap({540, 300});
  EXPECT_EQ(ui.clicks, (std::vector<std::string>{"Late"}));
  EXPECT_EQ(EventSystem::HitTest(ui.e.scene(), {540, 300}), late);

  ui.e.scene().Destroy(late->gameObject());
  ui.Tap({540, 300});
  EXPECT_EQ(EventSystem::HitTest(ui.e.scene(), {540, 300}), nullptr);
  EXPECT_EQ(ui.clicks.size(), 1u);

  Canvas* top = ui.MakeCanvas("Top", 5);
  Button* over = ui.MakeButton("Over", {540, 300}, top->transform());
  EXPECT_EQ(EventSystem::HitTest(ui.e.scene(), {540, 300}), over);
}

// The pass keeps what it found of the UI between touches; each change below, made after a hit test, is seen by
// the next one. Over (centred at 600, 960, in a full-canvas group) overlaps Under (540, 960) at the point tried.
TEST(EventSystem, HitTestAnswersFollowUiChanges) {
  struct Scene {
    Ui ui;
    Button* under = ui.MakeButton("Under", {540, 960});
    RectTransform* group = MakeGroup();
    Button* over = ui.MakeButton("Over", {600, 960}, group->transform());
    CanvasGroup* gate = over->gameObject()->AddComponent<CanvasGroup>();
    Image* cover = MakeCover();
    Canvas* back = ui.MakeCanvas("Back", -1);
    Canvas* popup = MakePopup();

    RectTransform* MakeGroup() {
      auto* r = ui.e.scene().CreateObject("Group", ui.canvas->transform())->AddComponent<RectTransform>();
      r->SetStretch(0, 0, 0, 0);
      return r;
    }
    Image* MakeCover() {
      GameObject* o = ui.e.scene().CreateObject("Cover", ui.canvas->transform());
      o->AddComponent<RectTransform>()->SetStretch(0, 0, 0, 0);
      auto* image = o->AddComponent<Image>();
      image->raycastTarget = false;
      return image;
    }
    Canvas* MakePopup() {
      Canvas* c = ui.MakeCanvas("Popup", 5);
      ui.MakeButton("Popup", {560, 960}, c->transform());
      c->gameObject()->SetActive(false);
      return c;
    }
  };
  struct Case {
    const char* what;
    void (*change)(Scene&);
    const char* expected;  // nullptr: no button takes the press
  };
  const Case cases[] = {
      {"the top button switched off", [](Scene& s) { s.over->gameObject()->SetActive(false); }, "Under"},
      {"its group switched off", [](Scene& s) { s.group->gameObject()->SetActive(false); }, "Under"},
      {"its button component disabled: its image still blocks", [](Scene& s) { s.over->SetEnabled(false); },
       nullptr},
      {"made non-interactable by its canvas group", [](Scene& s) { s.gate->interactable = false; }, nullptr},
      {"its canvas group lets presses through", [](Scene& s) { s.gate->blocksRaycasts = false; }, "Under"},
      {"moved away", [](Scene& s) { s.over->GetComponent<RectTransform>()->anchoredPosition = {900, 300}; },
       "Under"},
      {"its parent moved away", [](Scene& s) { s.group->anchoredPosition.x += 1000; }, "Under"},
      {"shrunk about its centre", [](Scene& s) { s.over->transform()->SetLocalScale({0.1f, 0.1f, 1}); }, "Under"},
      {"re-parented onto a canvas below", [](Scene& s) { s.over->transform()->SetParent(s.back->transform()); },
       "Under"},
      {"the button under it drawn last", [](Scene& s) { s.under->transform()->SetSiblingIndex(5); }, "Under"},
      {"an image over both made a raycast target", [](Scene& s) { s.cover->raycastTarget = true; }, nullptr},
      {"a canvas on top switched on", [](Scene& s) { s.popup->gameObject()->SetActive(true); }, "Popup"},
      {"a canvas on top made", [](Scene& s) { s.ui.MakeButton("Late", {560, 960}, s.ui.MakeCanvas("Late", 9)->transform()); },
       "Late"},
      {"the screen doubled: the canvas scales", [](Scene& s) { s.ui.in.SetScreenSize(2160, 3840); }, nullptr},
      {"a notch on the left shifts and shrinks the canvas", [](Scene& s) { s.ui.in.SetSafeInsets({300, 0, 0, 0}); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    const Vector2 at{560, 960};
    Selectable* before = EventSystem::HitTest(s.ui.e.scene(), at);
    ASSERT_EQ(before, s.over);
    s.ui.Tap(at);  // the pass's own look-ups are warm too
    ASSERT_EQ(s.ui.clicks, (std::vector<std::string>{"Over"}));
    c.change(s);
    Selectable* after = EventSystem::HitTest(s.ui.e.scene(), at);
    EXPECT_EQ(after ? after->gameObject()->name() : "nothing", c.expected ? c.expected : "nothing");
    s.ui.clicks.clear();
    s.ui.Tap(at);
    EXPECT_EQ(s.ui.clicks, c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{});
  }
}

TEST(Toggle, ClickFlipsAndNotifiesOnChangesOnly) {
  Ui ui;
  GameObject* o = ui.e.scene().CreateObject("Sound", ui.canvas->transform());
  auto* r = o->AddComponent<RectTransform>();
  // Only the size is set; the default placement centres the rect on the canvas, where the taps
  // below land.
  r->sizeDelta = {100, 100};
  auto* check = o->AddComponent<Image>();
  auto* t = o->AddComponent<Toggle>();
  t->graphic = check;
  std::vector<bool> changes;
  t->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });

  ui.Tap({540, 960});
  // The toggle starts switched on, so the first click turns it off, and the graphic's alpha
  // follows the state.
  EXPECT_FALSE(t->isOn());
  EXPECT_EQ(check->color.a, 0.0f);
  t->SetIsOn(false);  // unchanged: no notification
  t->SetIsOnWithoutNotify(true);
  EXPECT_EQ(check->color.a, 1.0f);
  ui.Tap({540, 960});
  // Two entries, one for each tap: the first goes from on to off, and so does the second, because
  // the silent call in between had switched it back on.
  EXPECT_EQ(changes, (std::vector<bool>{false, false}));
}

TEST(UiEvent, ListenersChangedDuringInvokeApplyFromTheNextOne) {
  UiEvent<int> event;
  std::vector<int> log;
  int second = 0;
  event.AddListener([&](int v) {
    log.push_back(v);
    // The id returned by AddListener doubles as a flag, so the inner listener is added once. It
    // stays set after the removal below, which keeps the listener from being added again by the
    // third Invoke.
    if (!second) second = event.AddListener([&](int w) { log.push_back(w * 10); });
  });
  event.Invoke(1);
  EXPECT_EQ(log, (std::vector<int>{1}));
  event.Invoke(2);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 20}));
  event.RemoveListener(second);
  event.Invoke(3);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 20, 3}));
  event.RemoveAllListeners();
  EXPECT_EQ(event.listenerCount(), 0);
}

// A click takes nothing from the heap, and a listener may delete the event it runs from (a button destroyed by its
// own click): the listeners of that click all run, from their own copy.
TEST(UiEvent, InvokeAllocatesNothingAndSurvivesItsOwnerGoing) {
  auto* event = new UiEvent<int>;
  int sum = 0;
  event->AddListener([&](int v) { sum += v; });
  event->AddListener([&](int v) { sum += 10 * v; });
  const std::uint64_t before = memory::AllocationCount();
  event->Invoke(1);
  EXPECT_EQ(memory::AllocationCount() - before, 0u);
  EXPECT_EQ(sum, 11);
  event->AddListener([&](int) { delete event; });
  event->AddListener([&](int v) { sum += 100 * v; });
  event->Invoke(2);  // the sanitizer build reports any touch of the deleted event
  EXPECT_EQ(sum, 11 + 22 + 200);
}

TEST(ScriptedInput, TapsAndClicksButtonsByName) {
  Ui ui;
  ui.in.SetScreenSize(540, 960);
  Button* start = ui.MakeButton("StartButton", {540, 300});
  Button* off = ui.MakeButton("OffButton", {540, 900});
  off->interactable = false;
  std::vector<std::string> errors;
  // The held finger at screen (270, 800) is canvas (540, 1600), clear of both buttons, so it
  // remains a gameplay touch.
  ui.in.Play(
      ScriptedInput::Parse("0.1 hold 270 800 1.0\n"  // a gameplay finger held throughout
                           "0.2 tap StartButton\n"
                           "0.4 click Canvas/StartButton\n"
                           "0.6 click OffButton\n"
                           "0.7 tap Missing\n",
                           "menu.txt", errors));
  // Names are looked up when a command runs, so the disabled and the missing button pass parsing
  // and are reported later in the log, with the script's line number.
  ASSERT_TRUE(errors.empty());
  Log::Clear();
  ui.e.RunFor(0.3, 0.02f);
  EXPECT_EQ(ui.clicks, (std::vector<std::string>{"StartButton"}));
  EXPECT_EQ(ui.in.touchCount(), 1);  // the tap never showed up in gameplay
  // Runs to 0.9 s, which covers the remaining three commands while the hold, lasting until 1.1 s,
  // is still on.
  ui.e.RunFor(0.6, 0.02f);
  EXPECT_EQ(ui.clicks, (std::vector<std::string>{"StartButton", "StartButton"}));
  EXPECT_TRUE(Log::Contains("menu.txt:4: click OffButton"));
  EXPECT_TRUE(Log::Contains("menu.txt:5: tap Missing"));
  (void)start;
}

TEST(Joystick, RangeIsInCanvasPixels) {
  Ui ui;
  ui.in.SetScreenSize(540, 960);
  GameObject* o = ui.e.scene().CreateObject("Joystick", ui.canvas->transform());
  auto* j = o->AddComponent<Joystick>();
  j->handleRange = 100;
  ui.in.PointerDown(0, {200, 200});
  ui.e.Tick(0.02f);
  ui.in.PointerMove(0, {225, 200});  // 25 screen pixels = 50 canvas pixels
  ui.e.Tick(0.02f);
  // 50 of the 100 canvas pixels of range give 0.5. A range counted in screen pixels would give
  // 0.25.
  EXPECT_NEAR(j->Horizontal(), 0.5f, 1e-5f);
}

}  // namespace
}  // namespace gd
