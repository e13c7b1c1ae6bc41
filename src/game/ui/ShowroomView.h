// The showroom browser: moves the camera from stand to stand, selects the current stand, keeps only the stands
// near it active (two on each side) and enables its previous and next buttons. Its row of stands comes from the
// ShowroomManager at start-up, with the first stand current.
//
// In brings the lock-status label, the navigation buttons and the exit button in (ease out-back) and readies the
// current stand; Out sends them away (ease in-back), hides the view when they are gone and puts the stands away.
// While browsing, the camera also turns to look down at the stand and goes back to a 60 degree field of view,
// since the overview that comes before looks straight down with 90.
#pragma once

#include <vector>

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {
class Button;
class FieldReader;
class RectTransform;
}  // namespace gd

namespace game {

class CameraFollow;
class ShowroomObject;

class ShowroomView : public gd::Component {
 public:
  void In();
  void Out();
  void Next();
  void Previous();
  // Stands more than two places from `currentObjectId` inactive, the others active.
  void ActivateRelativeTo(int currentObjectId);
  void DeactivateAllShowroom();
  void DeselectAllShowroom();

  // The row to browse, in catalogue order; the first stand becomes current.
  void SetShowroomObjects(std::vector<ShowroomObject*> showroomObjects);
  const std::vector<ShowroomObject*>& showroomObjects() const { return _showroomObjects; }
  // Where the camera looks at a stand from, and how it is turned.
  gd::Vector3 CameraPositionFor(const ShowroomObject& stand) const;
  gd::Vector3 CameraAngle() const;

  int currentCar = 0;

  // [SECTION] Editor fields.
  gd::RectTransform* lockStatusText = nullptr;
  gd::RectTransform* exitButton = nullptr;
  gd::RectTransform* navigationButtons = nullptr;
  gd::Button* prevButton = nullptr;
  gd::Button* nextButton = nullptr;
  gd::Vector2 lockStatusTextAnchoredPos{0, 250};
  gd::Vector2 exitButtonAnchoredPos{75, -150};
  gd::Vector2 navigationButtonsAnchoredPos{0, 250};

  static void Read(ShowroomView& view, gd::FieldReader& fields);
  void Awake() override;

 private:
  static constexpr float kOutOfView = -350;
  static constexpr float kBrowseFov = 60;

  void Browse(int step);
  void SetButtonsInteractable();
  void GetElementsIn();
  void GetElementsOut();
  CameraFollow* Camera();

  gd::Vector3 _showroomOffset{0, 8, -15.5f};
  CameraFollow* _cameraFollow = nullptr;
  std::vector<ShowroomObject*> _showroomObjects;
  bool _overview = false;  // In has shown the overview and no stand has been browsed to since
};

}  // namespace game
