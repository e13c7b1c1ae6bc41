/*
 * Checks the car browser in a small scene built in code, with time advanced by RunFor. Tests of
 * the browser call the fixture's Browser first, because view, the widgets and stands stay null or
 * empty until then. They then drive it with In, Next, Previous and Out, and read back which stands
 * are active, where the camera went and where the widgets sit. Activation and camera hand-over are
 * compared at once, while scaling and sliding need simulated time first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/camera/CameraFollow.h"
#include "game/state/LevelData.h"
#include "game/ui/ShowroomObject.h"
#include "game/ui/ShowroomRotator.h"
#include "game/ui/ShowroomView.h"
#include "game/ui/UiFixture.h"
#include "platform/render/Camera.h"
#include "platform/scene/Prefab.h"
#include "platform/ui/Button.h"

namespace game::test {
namespace {

// Compares axis by axis, so a failure shows which one is off.
void ExpectNear(gd::Vector3 actual, gd::Vector3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class ShowroomTest : public UiTest {
 protected:
  ShowroomTest() {
    gd::ContentErrors errors;
    model =
        gd::Prefab::Parse(nlohmann::json::parse(R"({"name": "Kart", "children": [{"name": "Body"}]})"), "Kart", errors);
    player = Object("Character");
    gd::GameObject* cam = Object("Main Camera");
    cam->SetTag(gd::Camera::kMainCameraTag);
    camera = cam->AddComponent<gd::Camera>();
    follow = cam->AddComponent<CameraFollow>();
    // Out gives the camera back to this object: follow's target becomes the player's transform
    // again.
    follow->player = player;
  }

  // `count` stands in a row along x, 8 apart, each with a turntable under "CarPoint", given a car.
  std::vector<ShowroomObject*> Stands(int count) {
    std::vector<ShowroomObject*> out;
    for (int i = 0; i < count; ++i) {
      gd::GameObject* stand = Object("Stand" + std::to_string(i));
      // Stand 10 lands at x = 408 + 8 * 10 = 488, the x the camera test expects.
      stand->transform().SetPosition({408.0f + 8.0f * static_cast<float>(i), 0, 0});
      // The turntable is in place before the stand is initialised, because the stand finds its
      // showroomRotator itself; no test assigns it.
      Object("CarPoint", stand)->AddComponent<ShowroomRotator>();
      auto* object = stand->AddComponent<ShowroomObject>();
      RaceCarTemplate car;
      car.name = "Kart";
      car.modelTemplate = model;
      object->Init(i, car, false);
      // Switched off again, so a stand found active later was activated after this setup.
      object->Deactivate();
      out.push_back(object);
    }
    return out;
  }
  // The browser with its widgets, hidden as in the main scene, browsing `count` stands.
  ShowroomView* Browser(int count) {
    gd::GameObject* screen = Object("ShowroomView");
    label = Rect("LockStatusText", screen, {0, 250}, {520, 110});
    navigation = Rect("NavigationButtons", screen, {0, 250}, {0, 160});
    prev = Rect("PrevButton", navigation->gameObject(), {}, {180, 150})->gameObject()->AddComponent<gd::Button>();
    next = Rect("NextButton", navigation->gameObject(), {}, {180, 150})->gameObject()->AddComponent<gd::Button>();
    // Sits under the canvas, not the view, so hiding the view does not hide it and it has to slide
    // away by itself.
    exit = Rect("GoBackButton", Object("Canvas"), {75, -150}, {180, 120});
    screen->SetActive(false);
    view = screen->AddComponent<ShowroomView>();
    view->lockStatusText = label;
    view->navigationButtons = navigation;
    view->exitButton = exit;
    view->prevButton = prev;
    view->nextButton = next;
    stands = Stands(count);
    view->SetShowroomObjects(stands);
    return view;
  }
  // Lists a stand when both its own flag and its object's active state are on. It reads the
  // fixture's list, so once a test reassigns stands, the earlier row is no longer looked at.
  std::vector<int> ActiveStands() const {
    std::vector<int> out;
    for (ShowroomObject* s : stands)
      if (s->IsActive() && s->gameObject()->activeSelf()) out.push_back(s->ID());
    return out;
  }

  std::shared_ptr<const gd::Prefab> model;
  gd::GameObject* player = nullptr;
  gd::Camera* camera = nullptr;
  CameraFollow* follow = nullptr;
  gd::RectTransform *label = nullptr, *navigation = nullptr, *exit = nullptr;
  gd::Button *prev = nullptr, *next = nullptr;
  ShowroomView* view = nullptr;
  std::vector<ShowroomObject*> stands;
};

TEST_F(ShowroomTest, AStandShowsACopyOfItsCarWithoutTouchingTheCatalogueEntry) {
  gd::GameObject* standObject = Object("Stand");
  gd::GameObject* point = Object("CarPoint", standObject);
  auto* stand = standObject->AddComponent<ShowroomObject>();
  RaceCarTemplate car;
  car.name = "Kart";
  car.id = 3;
  car.modelTemplate = model;
  stand->Init(4, car, true);
  // The stand's ID is Init's first argument, not the car's own id of 3.
  EXPECT_EQ(stand->ID(), 4);
  EXPECT_EQ(car.spawnedCar, nullptr);
  ASSERT_NE(stand->carTemplate().spawnedCar, nullptr);
  EXPECT_EQ(stand->carTemplate().spawnedCar->transform().parent(), &point->transform());
  EXPECT_EQ(stand->carParent, point);
  EXPECT_EQ(stand->showroomRotator, nullptr);  // none on this stand: rotating is skipped
}

TEST_F(ShowroomTest, SelectScalesTheStandUpAndTurnsItUntilDeselected) {
  stands = Stands(1);
  ShowroomObject* stand = stands[0];
  stand->Activate();
  gd::Transform& table = *stand->showroomRotator->transform();
  stand->Select();
  RunFor(0.5);
  EXPECT_GT(stand->transform()->localScale().x, 1.1f);
  EXPECT_LT(stand->transform()->localScale().x, 1.5f);
  RunFor(0.6);
  ExpectNear(stand->transform()->localScale(), {1.5f, 1.5f, 1.5f});
  // 0.5 + 0.6 = 1.1 s have passed, which at 10 degrees a second is about 11.
  float turned = table.localEulerAngles().y;
  EXPECT_NEAR(turned, 11, 0.3f);  // 10 degrees a second
  RunFor(1);
  EXPECT_NEAR(table.localEulerAngles().y - turned, 10, 0.3f);

  // The turning halts within this call, while the scale takes about a second to return to 1, so
  // the angle is read before time runs on.
  stand->Deselect();
  float stopped = table.localEulerAngles().y;
  RunFor(1.1);
  ExpectNear(stand->transform()->localScale(), {1, 1, 1});
  EXPECT_FLOAT_EQ(table.localEulerAngles().y, stopped);
}

// Steps call the view directly, so the stop at each end has to hold even when the matching button
// is disabled. Previous is on above stand 0 and next is on while a later stand exists: of three
// stands, one step gives stand 1 with both on, and four steps stop at stand 2 with next off.
TEST_F(ShowroomTest, BrowsingStopsAtBothEndsAndTheButtonsFollow) {
  struct Case {
    int stands;
    std::vector<int> steps;  // +1 next, -1 previous
    int current;
    bool prevOn, nextOn;
  } cases[] = {
      {1, {+1, -1, +1}, 0, false, false},
      {3, {}, 0, false, true},
      {3, {-1}, 0, false, true},
      {3, {+1}, 1, true, true},
      {3, {+1, +1, +1, +1}, 2, true, false},
      {3, {+1, +1, -1, -1, -1}, 0, false, true},
      {0, {+1, -1}, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stands) + " stands, " + std::to_string(c.steps.size()) + " steps");
    ResetStatics();
    // The camera and character are made once by the constructor and the fixture still points to
    // them, so they stay. The last case's stands and widgets go, because Browser makes new ones
    // under the same names.
    for (gd::GameObject* root : engine.scene().Roots())
      if (root->name() != "Main Camera" && root->name() != "Character") engine.scene().Destroy(root);
    Browser(c.stands);
    for (int step : c.steps) step > 0 ? view->Next() : view->Previous();
    EXPECT_EQ(view->currentCar, c.current);
    EXPECT_EQ(prev->interactable, c.prevOn);
    EXPECT_EQ(next->interactable, c.nextOn);
  }
}

TEST_F(ShowroomTest, BrowsingToStandTenOfTwentyKeepsTwoOnEachSideActiveAndMovesTheCameraThere) {
  Browser(20);
  // Without In, browsing starts at stand 0, so ten steps reach stand 10 and the active window runs
  // from 10 - 2 to 10 + 2.
  for (int i = 0; i < 10; ++i) view->Next();
  EXPECT_EQ(view->currentCar, 10);
  EXPECT_EQ(ActiveStands(), (std::vector<int>{8, 9, 10, 11, 12}));
  EXPECT_EQ(follow->target(), nullptr);
  RunFor(1.1);
  // Stand 10 at (488, 0, 0) plus an offset of (0, 8, -15.5). Looking at the stand from there takes
  // a pitch of atan2(8, 15.5), about 27.3 degrees.
  ExpectNear(follow->transform()->position(), {488, 8, -15.5f});
  EXPECT_NEAR(follow->transform()->eulerAngles().x, std::atan2(8.0f, 15.5f) * 180 / 3.14159265f, 0.05f);
  EXPECT_NEAR(camera->fieldOfView, 60, 1e-3f);
  // Only the current stand is selected.
  ExpectNear(stands[10]->transform()->localScale(), {1.5f, 1.5f, 1.5f});
  // Stand 9 was passed one step earlier and has had the same 1.1 s to settle at its normal size.
  ExpectNear(stands[9]->transform()->localScale(), {1, 1, 1});
  EXPECT_TRUE(stands[10]->showroomRotator->IsStarted());
  EXPECT_FALSE(stands[9]->showroomRotator->IsStarted());

  view->Previous();
  EXPECT_EQ(ActiveStands(), (std::vector<int>{7, 8, 9, 10, 11}));
  // There is nothing before stand 0, so the window is cut to 0 through 2.
  view->ActivateRelativeTo(0);
  EXPECT_EQ(ActiveStands(), (std::vector<int>{0, 1, 2}));
}

// The showroom opens on the overview: the first NEXT shows the first stand, the next one the second.
TEST_F(ShowroomTest, TheFirstNextFromTheOverviewShowsTheFirstStand) {
  Browser(3);
  // After In the first step lands on stand 0, unlike in the tests above, which skip In and step
  // straight to stand 1.
  view->In();
  view->Next();
  EXPECT_EQ(view->currentCar, 0);
  RunFor(1.1);
  ExpectNear(stands[0]->transform()->localScale(), {1.5f, 1.5f, 1.5f});
  ExpectNear(follow->transform()->position(), view->CameraPositionFor(*stands[0]));
  view->Next();
  EXPECT_EQ(view->currentCar, 1);
  EXPECT_TRUE(prev->interactable);
}

TEST_F(ShowroomTest, StandsArrivingWhileTheBrowserIsInAreShownAtOnce) {
  Browser(0);  // the tutorial's first overview opens before the row is built
  view->In();
  EXPECT_TRUE(ActiveStands().empty());
  stands = Stands(4);
  view->SetShowroomObjects(stands);
  EXPECT_EQ(ActiveStands(), (std::vector<int>{0, 1, 2}));
  view->Out();
  EXPECT_TRUE(ActiveStands().empty());
  stands = Stands(2);
  // Long enough for the leaving animation to end, so the new row reaches a hidden view.
  RunFor(0.7);
  view->SetShowroomObjects(stands);  // a row handed over while the browser is away stays hidden
  EXPECT_TRUE(ActiveStands().empty());
}

TEST_F(ShowroomTest, InBringsTheElementsInAndOutSendsThemAwayThenHidesTheView) {
  Browser(4);
  // The overview uses the same camera offset as a stand: (0, 0, 300) gives a camera at (0, 8,
  // 284.5).
  LevelData::Instance().parkingLotAreaPosition = {0, 0, 300};
  view->In();
  EXPECT_TRUE(view->gameObject()->activeSelf());
  EXPECT_EQ(follow->target(), nullptr);
  EXPECT_FLOAT_EQ(label->anchoredPosition.y, -350);  // from where the leaving animation leaves them
  EXPECT_FLOAT_EQ(exit->anchoredPosition.x, -350);
  EXPECT_EQ(ActiveStands(), (std::vector<int>{0, 1, 2}));
  RunFor(0.15);
  EXPECT_FLOAT_EQ(navigation->anchoredPosition.y, -350);  // the buttons start 0.2 s later
  EXPECT_GT(label->anchoredPosition.y, -350);
  RunFor(0.4);
  EXPECT_NEAR(label->anchoredPosition.y, 250, 0.01f);
  EXPECT_NEAR(exit->anchoredPosition.x, 75, 0.01f);
  EXPECT_NEAR(navigation->anchoredPosition.y, 250, 0.01f);
  ExpectNear(follow->transform()->position(), {0, 8, 284.5f});

  view->Out();
  EXPECT_EQ(follow->target(), &player->transform());
  EXPECT_TRUE(ActiveStands().empty());
  RunFor(0.3);
  EXPECT_TRUE(view->gameObject()->activeSelf());  // hidden only once everything has left
  RunFor(0.3);
  EXPECT_FALSE(view->gameObject()->activeSelf());
  EXPECT_NEAR(label->anchoredPosition.y, -350, 0.01f);
  EXPECT_NEAR(navigation->anchoredPosition.y, -350, 0.01f);
  EXPECT_NEAR(exit->anchoredPosition.x, -350, 0.01f);

  view->In();  // back at once: the view stays
  RunFor(0.6);
  EXPECT_TRUE(view->gameObject()->activeSelf());
  view->Out();
  view->In();  // a leaving animation cut short does not hide the view that came back
  // Runs past the moment the interrupted Out would have hidden the view, so a leftover hide would
  // be caught here.
  RunFor(0.6);
  EXPECT_TRUE(view->gameObject()->activeSelf());
  EXPECT_NEAR(label->anchoredPosition.y, 250, 0.01f);
}

}  // namespace
}  // namespace game::test
