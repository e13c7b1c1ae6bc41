/*
 * Moves the camera by running one follow step per physics step while a target is set. Writing the
 * mode fills the static OnCameraTick slot with BasicFollow or BoundedFollow, and FixedUpdate
 * invokes whatever is there. Both steps work out a desired position, from the target or from the
 * two cars, and close a share of the gap to it. SetTargetAsPlayer restarts the cycle from a reset
 * pose and a low follow rate, which a deferred EaseSharpness raises later.
 */
#include "game/camera/CameraFollow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/base/QuillExtensionMethods.h"
#include "game/base/Timer.h"
#include "game/core/PlayerCharacter.h"
#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace game {
namespace {

constexpr gd::Vector3 kStartPosition{0, 8, -10.5f};
constexpr gd::Vector3 kStartRotation{25.66f, 0, 0};
constexpr float kStartFieldOfView = 60;
// After a reset the rate holds 5 for half a second, then is tweened to `sharpness`, which it
// reaches about 1.7 s after the reset.
constexpr float kStartSharpness = 5;
constexpr float kEaseSharpnessDelay = 0.5f;
constexpr float kEaseSharpnessDuration = 1.2f;

float SinDegrees(float degrees) { return std::sin(degrees * gd::kDeg2Rad); }

const void* TweenTarget(const gd::Camera* camera) { return static_cast<const gd::Component*>(camera); }

}  // namespace

// [SECTION] Engine calls

void CameraFollow::Awake() {
  cam = gd::Camera::main();
  // The camera beside us may not be enabled yet while the scene is still waking objects up.
  if (!cam) cam = GetComponent<gd::Camera>();
  if (!cam)
    gd::Log::Error("CameraFollow on '" + gameObject()->name() +
                   "': no camera in the scene; add a Camera to this object. The field of view is left alone.");
  // Must come before the offset is measured: it puts the camera at kStartPosition and finds the
  // runner. A runner at the origin gives (0, 8, -10.5); with no runner the camera's own position
  // serves as the offset. Its reset copies _offset while that is still zero, hence the second copy
  // below.
  SetTargetAsPlayer();
  _offset = transform()->position() - (_target ? _target->position() : gd::Vector3{});
  _currentOffset = _offset;
  SetCameraFollowType(CameraFollowType::BASIC);
}

void CameraFollow::OnEnable() {
  OnFinishLineCamera.Set(this, [this](gd::Transform* referance) { SetFinishLineCam(referance); });
}

void CameraFollow::FixedUpdate() {
  if (_target) QuillExtensionMethods::SafeInvoke(OnCameraTick);
}

// [SECTION] Mode

void CameraFollow::SetCameraFollowType(CameraFollowType type) {
  _cameraFollowType = type;
  if (type == CameraFollowType::BASIC)
    OnCameraTick.Set(this, [this] { BasicFollow(); });
  else
    OnCameraTick.Set(this, [this] { BoundedFollow(); });
}

// [SECTION] Targets and views

void CameraFollow::SetTargetAsPlayer() {
  SetCameraFollowType(CameraFollowType::BASIC);
  ResetCameraTransformValues();
  _target = FindPlayer();
  Timer::Instance().TimerWait(*this, kEaseSharpnessDelay, [this] { EaseSharpness(); });
}

void CameraFollow::SetTarget(gd::Transform* target) { _target = target; }

// Only BasicFollow reads the limit, from its next step on. It starts at 0, which holds the camera
// on x = 0 until BASIC or END is passed here.
void CameraFollow::ChangeCameraConstraintsOnAxisX(CameraFollowType type) {
  switch (type) {
    case CameraFollowType::END:
      _currentCamMovementLimitOnXAxis = _endCamMovementLimitOnXAxis;
      break;
    case CameraFollowType::BASIC:
      _currentCamMovementLimitOnXAxis = _pathCamMovementLimitOnXAxis;
      break;
    case CameraFollowType::BOUNDS:
      break;
  }
}

void CameraFollow::ChangeOffsetAndRotationAndFOV(gd::Vector3 offset, gd::Vector3 rotation, float fov) {
  _currentOffset = offset;
  gd::Tweens::LocalRotate(*transform(), rotation, 0.1f);
  // Always from the run's field of view, whatever it is now: the view widens the same way every time.
  if (cam) {
    // A local copy, so that the setter captures the camera itself; naming the member inside the
    // lambda would capture `this` instead.
    gd::Camera* camera = cam;
    gd::CurrentTweens()
        .FromTo([camera](float f) { camera->fieldOfView = f; }, kStartFieldOfView, fov, 0.25f)
        .SetTarget(TweenTarget(camera));
  }
}

void CameraFollow::SetFinishLineCam(gd::Transform* referance) {
  if (!referance) {
    gd::Log::Error("CameraFollow.SetFinishLineCam: no viewpoint given; pass the finish-line camera's transform");
    return;
  }
  // Cleared so that FixedUpdate stops stepping; the follow would otherwise pull the camera off the
  // viewpoint again.
  _target = nullptr;
  if (cam) cam->fieldOfView = kStartFieldOfView;
  transform()->SetPosition(referance->position());
  transform()->SetRotation(referance->rotation());
}

void CameraFollow::SetRaceCamera(gd::Transform* playerCarTransform, gd::Transform* opponentCarTransform,
                                 gd::Vector3 offset, float sharpness) {
  if (!playerCarTransform || !opponentCarTransform) {
    gd::Log::Error(std::string("CameraFollow.SetRaceCamera: no ") + (playerCarTransform ? "opponent's" : "player's") +
                   " car given; pass both cars' transforms. The camera keeps its current view.");
    return;
  }
  _sharpness = sharpness;
  _raceOffset = offset;
  _boundedTargets = {playerCarTransform, opponentCarTransform};
  // BoundedFollow never reads _target, which acts here only as the switch FixedUpdate checks.
  // Start the framing with SetTarget: SetTargetAsPlayer would put the mode back to BASIC.
  _target = nullptr;
  SetCameraFollowType(CameraFollowType::BOUNDS);
}

// [SECTION] Free moves

gd::Tween CameraFollow::MoveTo(gd::Vector3 target, float duration) {
  return gd::Tweens::Move(*transform(), target, duration).SetEase(gd::Ease::InOutSine);
}

gd::Tween CameraFollow::RotateTo(gd::Vector3 target, float duration) {
  return gd::Tweens::Rotate(*transform(), target, duration).SetEase(gd::Ease::InOutSine);
}

gd::Tween CameraFollow::ChangeFOV(float fov, float duration) {
  if (!cam) return {};
  gd::Camera* camera = cam;
  return gd::CurrentTweens()
      .To([camera] { return camera->fieldOfView; }, [camera](float f) { camera->fieldOfView = f; }, fov, duration)
      .SetTarget(TweenTarget(camera));
}

// [SECTION] Follow steps

void CameraFollow::BasicFollow() {
  if (!_target) return;
  // The share of the gap closed in this step: rate 10 with a 0.02 s step gives 0.2. Capped at 1,
  // so a high rate lands on the goal and cannot overshoot it.
  float t = std::clamp(_sharpness * StepLength(), 0.0f, 1.0f);
  gd::Vector3 aim = _target->position();
  float limit = _currentCamMovementLimitOnXAxis;
  // The height is the offset's y taken as a world height, so the runner's own rises and falls do
  // not move the camera.
  gd::Vector3 desired{std::clamp(aim.x, -limit, limit), _currentOffset.y, aim.z + _currentOffset.z};
  gd::Vector3 p = transform()->position();
  transform()->SetPosition(p + (desired - p) * t);
}

void CameraFollow::BoundedFollow() {
  if (_boundedTargets.empty()) return;
  transform()->LookAt(GetCenterPoint());
  gd::Vector3 p = GetPlayerCarPoint();
  float d = GetSignedDistance();
  float height = CalculateCameraHeightByBounds(d);
  float range = _raceOffset.z;
  // With a race offset z of -10, cars level along z (d = 0) give -5. The player straight ahead (d
  // = 1) gives about -22.5, clamped to -10; straight behind (d = -1) gives about 12.5, clamped to
  // 10. The limits use the absolute value because std::clamp needs the lower one first, and the
  // offset may be negative.
  float shift = std::clamp(range * CalculateDegreeOnAxisZ(d) + range * 0.5f, -std::fabs(range), std::fabs(range));
  gd::Vector3 desired{p.x + _raceOffset.x, height, p.z + shift};
  float t = std::clamp(_sharpness * StepLength(), 0.0f, 1.0f);
  gd::Vector3 camPos = transform()->position();
  transform()->SetPosition(camPos + (desired - camPos) * t);
  Zoom();
}

void CameraFollow::Zoom() {
  if (!cam) return;
  // The field of view widens with the cars' gap along z: 50 at no gap, 55 at 10 units, 60 from 20
  // on. It closes in at its own rate of 1 per second, whatever _sharpness is.
  float aim = _maxZoom + (_minZoom - _maxZoom) * std::clamp(GetGreatestDistance() / _zoomLimiter, 0.0f, 1.0f);
  float fov = cam->fieldOfView;
  cam->fieldOfView = fov + (aim - fov) * std::clamp(StepLength(), 0.0f, 1.0f);
}

gd::Bounds CameraFollow::CreateBounds() const {
  if (_boundedTargets.empty()) return {};
  gd::Vector3 first = _boundedTargets.front()->position();
  gd::Bounds bounds{first, first};
  for (const gd::Transform* t : _boundedTargets) {
    gd::Vector3 p = t->position();
    bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y), std::min(bounds.min.z, p.z)};
    bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y), std::max(bounds.max.z, p.z)};
  }
  return bounds;
}

gd::Vector3 CameraFollow::GetCenterPoint() const {
  if (_boundedTargets.size() == 1) return _boundedTargets.front()->position();
  return CreateBounds().center();
}

float CameraFollow::GetGreatestDistance() const { return CreateBounds().size().z; }

gd::Vector3 CameraFollow::GetPlayerCarPoint() const {
  return _boundedTargets.empty() ? gd::Vector3{} : _boundedTargets.front()->position();
}

float CameraFollow::GetSignedDistance() const {
  if (_boundedTargets.size() < 2) return 0;
  // A direction, not a length: the z part of the unit vector from opponent to player. A difference
  // of (3, 0, 4) gives 0.8, and so does (30, 0, 40).
  return (_boundedTargets[0]->position() - _boundedTargets[1]->position()).Normalized().z;
}

// The signed distance is at most 1, so as degrees its sine stays below sin 1°; the factor brings the forward shift
// into the range of the race offset.
float CameraFollow::CalculateDegreeOnAxisZ(float degree) const { return SinDegrees(degree) * 100; }

// Stays close to 3: with a race offset z of -10 and the player straight ahead it is about 2.83.
float CameraFollow::CalculateCameraHeightByBounds(float degree) const { return 3 + SinDegrees(degree) * _raceOffset.z; }

// [SECTION] Resets

void CameraFollow::ResetCameraTransformValues() {
  // Tweens on the transform go first, as one still running could write over the pose set below.
  gd::CurrentTweens().KillAll(transform());
  if (cam) cam->fieldOfView = kStartFieldOfView;
  transform()->SetPosition(kStartPosition);
  gd::Tweens::LocalRotate(*transform(), kStartRotation, 0.01f);
  _sharpness = kStartSharpness;
  _currentOffset = _offset;
}

void CameraFollow::EaseSharpness() {
  gd::CurrentTweens()
      .To([this] { return _sharpness; }, [this](float s) { _sharpness = s; }, sharpness, kEaseSharpnessDuration)
      .SetTarget(static_cast<const gd::Component*>(this));
}

// [SECTION] Helpers

gd::Transform* CameraFollow::FindPlayer() const {
  if (player) return &player->transform();
  if (auto* character = gameObject()->scene().FindObjectOfType<PlayerCharacter>(true)) return character->transform();
  gd::Log::Warning("CameraFollow on '" + gameObject()->name() +
                   "': no player character in the scene; the camera stays where it is until a target is set");
  return nullptr;
}

// The physics step's length, because the follow runs from FixedUpdate; a frame's length would tie
// its speed to the frame rate.
float CameraFollow::StepLength() const { return gd::CurrentTime().fixedDeltaTime; }

}  // namespace game
