#include "game/runner/CharacterMovementController.h"

#include "game/state/GameConfig.h"
#include "game/state/LevelData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TransformTweens.h"

namespace game {

void CharacterMovementController::Init(gd::Transform* characterTransform, float forwardSpeed, float swipeSpeed,
                                       gd::Joystick* onScreenJoystick) {
  _characterTransform = characterTransform;
  _forwardSpeed = forwardSpeed;
  _swipeSpeed = swipeSpeed;
  _onScreenJoystick = onScreenJoystick;
  _circularSpeed = GameConfig::Instance().characterCircularSpeed;
  _currentForwardSpeed = forwardSpeed;
  _childTransform = characterTransform ? characterTransform->Find("MainChild") : nullptr;
  if (characterTransform && !_childTransform)
    gd::Log::Error(
        "CharacterMovementController: the character has no child \"MainChild\" (its visible model); "
        "add one to the character's scene object");
}

void CharacterMovementController::SetMovementType(game::MovementType type) {
  _movementType = type;
  OnMovement.Clear();
  if (type == game::MovementType::LINEER)
    OnMovement.Add([this] { MoveSide(); });
  else
    OnMovement.Add([this] { JoystickMovement(); });
}

void CharacterMovementController::ChangeMovementType(game::MovementType type) {
  const LevelData& level = LevelData::Instance();
  minFreeConstraints.z = level.minZ;
  maxFreeConstraints.z = level.maxZ;
  SetMovementType(type);
}

void CharacterMovementController::Move() { OnMovement.Invoke(); }

void CharacterMovementController::MoveForward() {
  if (_movementType == game::MovementType::FREE || !_characterTransform) return;
  float dt = gd::Engine::Current().time().deltaTime;
  _characterTransform->Translate(gd::Vector3{0, 0, 1} * (_currentForwardSpeed * dt), gd::Space::Self);
}

void CharacterMovementController::MoveSide() {}

void CharacterMovementController::JoystickMovement() {}

void CharacterMovementController::RotateCharacter(gd::Vector3) { _isRotationChanged = true; }

void CharacterMovementController::ResetRotation() {
  if (_movementType == game::MovementType::FREE) return;
  _isRotationChanged = false;
}

void CharacterMovementController::RotationToZero() {
  if (_childTransform) gd::Tweens::LocalRotate(*_childTransform, {0, 0, 0}, 0.1f);
}

void CharacterMovementController::Look(gd::Vector3) {}

void CharacterMovementController::PushBack() {}

void CharacterMovementController::ResetForwardSpeedToOrigin() { _currentForwardSpeed = _forwardSpeed; }

}  // namespace game
