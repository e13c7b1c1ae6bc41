// The runner's movement. Stand-in: it keeps what the character hands it at start-up, the movement type and the
// forward run; steering, free walking, turning the model and the push-back are still to come (they do nothing).
#pragma once

#include "game/core/Hook.h"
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
  // Stores the four; the walking speed comes from the configuration and the model is the child "MainChild".
  void Init(gd::Transform* characterTransform, float forwardSpeed, float swipeSpeed, gd::Joystick* onScreenJoystick);

  game::MovementType MovementType() const { return _movementType; }
  // Stores the type and makes its step the one Move runs.
  void SetMovementType(game::MovementType type);
  // Takes the free-walking area's z limits from the level state, then sets the type.
  void ChangeMovementType(game::MovementType type);

  void Move();         // the step of the current type
  void MoveForward();  // along the root's forward axis at the current forward speed (not while walking freely)
  void MoveSide();
  void JoystickMovement();
  void RotateCharacter(gd::Vector3 movementDirection);
  void ResetRotation();
  void RotationToZero();  // the model back to no rotation in 0.1 s
  void Look(gd::Vector3 desiredPos);
  void PushBack();
  void ResetForwardSpeedToOrigin();

  gd::Transform* characterTransform() const { return _characterTransform; }
  gd::Transform* childTransform() const { return _childTransform; }
  float forwardSpeed() const { return _forwardSpeed; }
  float currentForwardSpeed() const { return _currentForwardSpeed; }
  float swipeSpeed() const { return _swipeSpeed; }
  float circularSpeed() const { return _circularSpeed; }
  gd::Joystick* onScreenJoystick() const { return _onScreenJoystick; }

  gd::Vector3 minFreeConstraints{-12.88f, 0, 105.45f};
  gd::Vector3 maxFreeConstraints{12.88f, 2, 124.16f};

 private:
  gd::Transform* _characterTransform = nullptr;
  gd::Transform* _childTransform = nullptr;
  float _forwardSpeed = 0;
  float _currentForwardSpeed = 0;
  float _swipeSpeed = 0;
  float _circularSpeed = 0;
  gd::Joystick* _onScreenJoystick = nullptr;
  bool _isRotationChanged = true;
  CallbackList<> OnMovement;
  game::MovementType _movementType = game::MovementType::LINEER;
};

}  // namespace game
