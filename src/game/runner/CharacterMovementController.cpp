/*
 * Moves a character's root transform and turns its visible child separately. Init supplies the
 * transforms and speeds, then SetMovementType picks which step Move runs: drag steering or the
 * free walk. MoveForward is a separate call that advances the root at the current forward speed.
 * PushBack works only by tweening that speed, so its effect shows through MoveForward. Each step
 * scales by the current delta time.
 */
#include "game/runner/CharacterMovementController.h"

#include <algorithm>
#include <utility>

#include "game/state/GameConfig.h"
#include "game/state/LevelData.h"
#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace game {

// [SECTION] set-up and movement type

void CharacterMovementController::Init(gd::Transform* characterTransform, float forwardSpeed, float swipeSpeed,
                                       gd::Joystick* onScreenJoystick) {
  _characterTransform = characterTransform;
  _forwardSpeed = forwardSpeed;
  _swipeSpeed = swipeSpeed;
  _onScreenJoystick = onScreenJoystick;
  _circularSpeed = GameConfig::Instance().characterCircularSpeed;
  _currentForwardSpeed = forwardSpeed;
  // Looked up once here, so the child must exist before Init. Without it the character still
  // moves, but nothing turns.
  _childTransform = characterTransform ? characterTransform->Find("MainChild") : nullptr;
  if (characterTransform && !_childTransform)
    gd::Log::Error(
        "CharacterMovementController: the character has no child \"MainChild\" (its visible model); "
        "add one to the character's scene object");
}

void CharacterMovementController::SetMovementType(game::MovementType type) {
  _movementType = type;
  // Without the clear, each change of type would add a step and Move would run the old ones too.
  // Until the first call here the list is empty, although the type already reads LINEER.
  OnMovement.Clear();
  if (type == game::MovementType::LINEER)
    OnMovement.Add([this] { MoveSide(); });
  else
    OnMovement.Add([this] { JoystickMovement(); });
}

void CharacterMovementController::ChangeMovementType(game::MovementType type) {
  const LevelData& level = LevelData::Instance();
  // Only z comes from the level; the x limits keep the values of the fields. Each minimum must not
  // exceed its maximum, as std::clamp requires in JoystickMovement.
  minFreeConstraints.z = level.minZ;
  maxFreeConstraints.z = level.maxZ;
  SetMovementType(type);
}

void CharacterMovementController::Move() { OnMovement.Invoke(); }

float CharacterMovementController::StepTime() { return gd::CurrentTime().deltaTime; }

// [SECTION] the run

void CharacterMovementController::MoveForward() {
  if (_movementType == game::MovementType::FREE || !_characterTransform) return;
  // At speed 8 and a step of 0.02 s the root advances 0.16 units. A negative speed, as in a
  // push-back, moves it backwards along the same axis.
  _characterTransform->Translate(gd::Vector3::Forward() * (_currentForwardSpeed * StepTime()), gd::Space::Self);
}

void CharacterMovementController::MoveSide() {
  if (!_characterTransform) return;
  const gd::Input& input = gd::CurrentInput();
  const float keyAxis = input.GetAxis(gd::InputAxis::Horizontal);
  const float lifted = input.liftedStepDelta().x;
  // With no input the step ends here, so neither the position nor the model's rotation changes.
  if (input.touchCount() == 0 && keyAxis == 0 && lifted == 0) return;
  const float dt = StepTime();
  // The finger's whole movement since the last physics step (frames without a step add up, a frame's second step
  // gets none, a finger lifted between two steps still counts), so a swipe moves the runner the same distance at
  // every frame rate and whenever the touches come.
  // The swipe speed is runner units per half screen width of drag; a steering key drags one screen width a second.
  float dx = static_cast<float>(input.screenWidth()) * keyAxis * dt;
  if (input.touchCount() > 0 || lifted != 0) dx = (input.touchCount() > 0 ? input.GetTouch(0).stepDeltaPosition.x : 0) + lifted;
  // At least one pixel is assumed, so a screen width of 0 cannot cause a division by zero. On a
  // 1080 pixel screen a drag of 54 pixels gives 54 / 540 = 0.1 of the swipe speed.
  const float halfWidth = static_cast<float>(std::max(input.screenWidth(), 1)) * 0.5f;
  const float step = dx / halfWidth * GameConfig::Instance().characterSwipeSpeed;

  const gd::Vector3 p = _characterTransform->position();
  // The target is clamped rather than the result; as t stays within 0 and 1, a runner inside the
  // band cannot overshoot it.
  const float targetX = std::clamp(p.x + step, -kBandLimit, kBandLimit);
  // At a step of 0.02 s this is 0.5, so half of the gap is closed. Steps of 0.04 s or more close
  // all of it.
  const float t = std::clamp(dt * kSideFollowRate, 0.0f, 1.0f);
  const float newX = p.x + (targetX - p.x) * t;
  _characterTransform->SetPosition({newX, p.y, p.z});

  // The forward part keeps the model facing mostly ahead: with forward z at 1, a sideways move of
  // 0.1 against 0.5 aims about 11 degrees off the track.
  const gd::Vector3 direction{newX - p.x, 0, 0.5f * _characterTransform->forward().z};
  if (!IsZero(direction))
    RotateCharacter(direction.Normalized());
  else if (_isRotationChanged)
    ResetRotation();
}

// Turns the child only. The root keeps its heading, so MoveForward still runs straight while the
// model leans into a turn.
void CharacterMovementController::TurnModelToward(gd::Vector3 direction, float maxDegrees) {
  if (!_childTransform) return;
  const gd::Quaternion target = gd::Quaternion::LookRotation(direction, gd::Vector3::Up());
  _childTransform->SetRotation(gd::Quaternion::RotateTowards(_childTransform->rotation(), target, maxDegrees));
}

void CharacterMovementController::RotateCharacter(gd::Vector3 movementDirection) {
  // At 100 degrees per second and a step of 0.02 s the model turns by at most 2 degrees.
  TurnModelToward(movementDirection, _rotationSpeed * StepTime());
  _isRotationChanged = true;
}

void CharacterMovementController::ResetRotation() {
  if (_movementType == game::MovementType::FREE) return;
  _isRotationChanged = false;
  if (!_childTransform) return;
  // Identity is a world rotation here, whereas RotationToZero works relative to the root. One call
  // turns by a single step's share, so a larger angle needs several calls.
  _childTransform->SetRotation(gd::Quaternion::RotateTowards(_childTransform->rotation(), gd::Quaternion::Identity(),
                                                             _rotationSpeed * StepTime()));
}

void CharacterMovementController::RotationToZero() {
  if (_childTransform) gd::Tweens::LocalRotate(*_childTransform, {0, 0, 0}, 0.1f);
}

// [SECTION] the free walk

void CharacterMovementController::JoystickMovement() {
  if (!_characterTransform) return;
  float h = _onScreenJoystick ? _onScreenJoystick->Horizontal() : 0.0f;
  float v = _onScreenJoystick ? _onScreenJoystick->Vertical() : 0.0f;
  if (h == 0 && v == 0) {  // the arrow keys walk when no finger is on the joystick
    const gd::Input& input = gd::CurrentInput();
    h = input.GetAxis(gd::InputAxis::Horizontal);
    v = input.GetAxis(gd::InputAxis::Vertical);
  }
  const float reach = _circularSpeed * StepTime();
  const gd::Vector3 p = _characterTransform->position();
  _characterTransform->SetPosition({std::clamp(p.x + h * reach, minFreeConstraints.x, maxFreeConstraints.x), p.y,
                                    std::clamp(p.z + v * reach, minFreeConstraints.z, maxFreeConstraints.z)});
  // Gets the wanted movement, not the clamped one, so at the edge of the area the model still
  // turns toward the stick.
  Look({h * reach, 0, v * reach});
}

void CharacterMovementController::Look(gd::Vector3 desiredPos) {
  // The argument is a displacement, not a place. Below a length of 0.00001 it gives no usable
  // direction, and the model keeps its rotation.
  if (IsZero(desiredPos)) return;
  TurnModelToward(desiredPos, StepTime() * kLookTurnRate);
}

// [SECTION] push-back

void CharacterMovementController::TweenForwardSpeed(float end, float duration, std::function<void()> then) {
  gd::CurrentTweens()
      .To([this] { return _currentForwardSpeed; }, [this](float speed) { _currentForwardSpeed = speed; }, end, duration)
      .SetTarget(this)
      .OnComplete(std::move(then));
}

// Three chained legs, each started when the one before completes. From speed 8: to -8 in 0.25 s,
// to 0 in 0.5 s, back to 8 in 0.75 s. The flag falls only after the last leg; a second request in
// between would take a half-tweened speed as the one to return to.
void CharacterMovementController::PushBack() {
  if (_pushingBack) return;
  _pushingBack = true;
  const float s = _currentForwardSpeed;
  TweenForwardSpeed(-s, kPushBackOut, [this, s] {
    TweenForwardSpeed(0, kPushBackStop,
                      [this, s] { TweenForwardSpeed(s, kPushBackReturn, [this] { _pushingBack = false; }); });
  });
}

void CharacterMovementController::ResetForwardSpeedToOrigin() { _currentForwardSpeed = _forwardSpeed; }

}  // namespace game
