#include "game/runner/CharacterAnimatorController.h"

#include "platform/render/Animator.h"

namespace game {

CharacterAnimatorController::CharacterAnimatorController(gd::Animator* animator)
    : _animator(animator), _isRunning(gd::Animator::StringToHash("IsRunning")) {}

void CharacterAnimatorController::PerformRunAnimation() {
  if (_animator) _animator->SetBool(_isRunning, true);
}

void CharacterAnimatorController::PerformIdleAnimation() {
  if (_animator) _animator->SetBool(_isRunning, false);
}

}  // namespace game
