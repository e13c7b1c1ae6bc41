// The game's one camera: follows the runner along the track (sideways limited), shows the result platform from
// higher up, frames the two cars during the race, jumps to the finish-line viewpoint and is tweened around the
// showroom. Lives on the main camera's object.
//
// The follow runs in the physics step, and only while a target is set: clearing the target freezes the camera,
// which is how callers keep the follow from fighting a tween. The step itself is the static `OnCameraTick`,
// chosen by the mode (BASIC: BasicFollow, otherwise BoundedFollow).
#pragma once

#include <functional>
#include <vector>

#include "game/base/Hook.h"
#include "game/camera/CameraFollowType.h"
#include "platform/math/Vector.h"
#include "platform/physics/Bounds.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace gd {
class Camera;
class GameObject;
class Transform;
}  // namespace gd

namespace game {

class CameraFollow : public gd::Component {
 public:
  // [SECTION] Hooks. Both are plain slots (one camera), emptied by ResetStatics().
  // The follow step of the current mode; replaced whenever the mode is written.
  static inline Slot<> OnCameraTick;
  // Set to SetFinishLineCam while the camera is enabled; the finish-line camera trigger calls it.
  static inline Slot<gd::Transform*> OnFinishLineCamera;

  // [SECTION] Targets and views.
  // Back to following the runner: mode BASIC, transform values reset, follow rate eased up half a second later.
  void SetTargetAsPlayer();
  // nullptr freezes the camera where it is.
  void SetTarget(gd::Transform* target);
  // END: the result platform's sideways limit (12); BASIC: the run's (1); BOUNDS: no change.
  void ChangeCameraConstraintsOnAxisX(CameraFollowType type);
  // The result-platform view: the basic follow moves to `offset`; rotation and field of view are tweened.
  void ChangeOffsetAndRotationAndFOV(gd::Vector3 offset, gd::Vector3 rotation, float fov);
  // Clears the target and takes the viewpoint's world position and rotation.
  void SetFinishLineCam(gd::Transform* referance);
  // Race framing of the player's car against the opponent's; the camera moves once a target is set again.
  void SetRaceCamera(gd::Transform* playerCarTransform, gd::Transform* opponentCarTransform, gd::Vector3 offset,
                     float sharpness);

  // [SECTION] Free moves for the showroom (clear the target first). Ease in-out-sine for moves and turns.
  gd::Tween MoveTo(gd::Vector3 target, float duration);
  gd::Tween RotateTo(gd::Vector3 target, float duration);  // world rotation, Euler degrees
  gd::Tween ChangeFOV(float fov, float duration);

  // [SECTION] Mode. Writing it replaces OnCameraTick.
  CameraFollowType GetCameraFollowType() const { return _cameraFollowType; }
  void SetCameraFollowType(CameraFollowType type);

  // [SECTION] Follow steps, run from OnCameraTick (public so they can be checked one at a time).
  void BasicFollow();
  void BoundedFollow();
  void Zoom();
  gd::Vector3 GetCenterPoint() const;
  gd::Bounds CreateBounds() const;
  float GetGreatestDistance() const;
  gd::Vector3 GetPlayerCarPoint() const;
  float GetSignedDistance() const;
  float CalculateDegreeOnAxisZ(float degree) const;
  float CalculateCameraHeightByBounds(float degree) const;
  void ResetCameraTransformValues();
  void EaseSharpness();

  // [SECTION] Read-outs.
  gd::Camera* camera() const { return cam; }
  gd::Transform* target() const { return _target; }
  float sideLimit() const { return _currentCamMovementLimitOnXAxis; }
  float currentSharpness() const { return _sharpness; }
  gd::Vector3 currentOffset() const { return _currentOffset; }
  gd::Vector3 offset() const { return _offset; }
  gd::Vector3 raceOffset() const { return _raceOffset; }
  const std::vector<gd::Transform*>& boundedTargets() const { return _boundedTargets; }

  // [SECTION] Editor fields.
  float sharpness = 10;  // the follow rate `_sharpness` is eased to after a reset
  // The runner to follow; when unset, the scene's player character is looked up on each SetTargetAsPlayer.
  gd::GameObject* player = nullptr;

  // [SECTION] Engine calls.
  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;

 private:
  gd::Transform* FindPlayer() const;
  float StepLength() const;

  gd::Camera* cam = nullptr;
  gd::Transform* _target = nullptr;
  gd::Vector3 _currentOffset{};
  gd::Vector3 _offset{};
  gd::Vector3 _raceOffset{};
  float _sharpness = 0;
  float _currentCamMovementLimitOnXAxis = 0;
  float _pathCamMovementLimitOnXAxis = 1;
  float _endCamMovementLimitOnXAxis = 12;
  CameraFollowType _cameraFollowType = CameraFollowType::BASIC;
  std::vector<gd::Transform*> _boundedTargets;
  float _minZoom = 60;
  float _maxZoom = 50;
  float _zoomLimiter = 20;
};

}  // namespace game
