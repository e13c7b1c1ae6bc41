// The runner's movement: the forward run, the sideways steering by drag, the free walk with the joystick on the
// result platform, the turning of the visible model ("MainChild") toward its motion, and the push-back when a gate
// cannot be paid. Every step runs from the physics step (the input controller's callbacks), so dt is the fixed step.
#pragma once

#include <functional>

#include "game/base/Hook.h"
#include "game/runner/MovementType.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {
class Joystick;
class Transform;
}  // namespace gd

namespace game {

class CharacterMovementController : public gd::Component {
 public:
  static constexpr float kBandLimit = 3.75f;       // the runner never leaves x in [-3.75, 3.75] on the track
  static constexpr float kSideFollowRate = 25;     // x closes dt * 25 of the gap to its target each step
  static constexpr float kLookTurnRate = 360;      // degrees per second while walking freely
  static constexpr float kPushBackOut = 0.25f;     // seconds: forward speed to its opposite
  static constexpr float kPushBackStop = 0.5f;     // ... then to 0
  static constexpr float kPushBackReturn = 0.75f;  // ... then back to the speed it had

  // Stores the four; the walking speed comes from the configuration and the model is the child "MainChild".
  void Init(gd::Transform* characterTransform, float forwardSpeed, float swipeSpeed, gd::Joystick* onScreenJoystick);

  game::MovementType MovementType() const { return _movementType; }
  // Stores the type and makes its step the only one Move runs.
  void SetMovementType(game::MovementType type);
  // Takes the free-walking area's z limits from the level state, then sets the type.
  void ChangeMovementType(game::MovementType type);

  void Move();              // the step of the current type
  void MoveForward();       // along the root's forward axis at the current forward speed (not while walking freely)
  void MoveSide();          // steering by the first touch's drag, kept inside the band
  void JoystickMovement();  // free walk inside the free constraints
  void RotateCharacter(gd::Vector3 movementDirection);
  void ResetRotation();   // the model back toward forward at the turning speed (not while walking freely)
  void RotationToZero();  // the model back to no rotation in 0.1 s
  void Look(gd::Vector3 desiredPos);
  // Backwards, stop, forward again over 1.5 s; a request while one runs is ignored.
  void PushBack();
  void ResetForwardSpeedToOrigin();

  gd::Transform* characterTransform() const { return _characterTransform; }
  gd::Transform* childTransform() const { return _childTransform; }
  float forwardSpeed() const { return _forwardSpeed; }
  float currentForwardSpeed() const { return _currentForwardSpeed; }
  float swipeSpeed() const { return _swipeSpeed; }
  float circularSpeed() const { return _circularSpeed; }
  float rotationSpeed() const { return _rotationSpeed; }
  bool isRotationChanged() const { return _isRotationChanged; }
  bool pushingBack() const { return _pushingBack; }
  gd::Joystick* onScreenJoystick() const { return _onScreenJoystick; }

  gd::Vector3 minFreeConstraints{-12.88f, 0, 105.45f};
  gd::Vector3 maxFreeConstraints{12.88f, 2, 124.16f};

 private:
  static bool IsZero(gd::Vector3 v) { return v.SqrMagnitude() < 1e-10f; }
  static float StepTime();
  // The model's rotation toward looking along `direction` (world up), by at most `maxDegrees`.
  void TurnModelToward(gd::Vector3 direction, float maxDegrees);
  // One leg of the push-back: the forward speed from its value to `end` in `duration`, then `then`.
  void TweenForwardSpeed(float end, float duration, std::function<void()> then);

  gd::Transform* _characterTransform = nullptr;
  gd::Transform* _childTransform = nullptr;
  float _forwardSpeed = 0;
  float _currentForwardSpeed = 0;
  float _swipeSpeed = 0;
  float _circularSpeed = 0;
  gd::Joystick* _onScreenJoystick = nullptr;
  float _rotationSpeed = 100;
  bool _isRotationChanged = true;
  CallbackList<> OnMovement;
  game::MovementType _movementType = game::MovementType::LINEER;
  bool _pushingBack = false;
};

}  // namespace game
