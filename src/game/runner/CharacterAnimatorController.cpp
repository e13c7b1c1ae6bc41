#include "game/runner/CharacterAnimatorController.h"

#include "game/runner/CharacterRunPose.h"
#include "platform/render/Animator.h"

namespace game {

CharacterAnimatorController::CharacterAnimatorController(gd::Animator* animator)
    : _animator(animator), _isRunning(gd::Animator::StringToHash("IsRunning")) {
  // The pose keeps its own state inside the animator's hook, so it lives exactly as long as the animator.
  if (_animator && !_animator->onAnimate) _animator->onAnimate = CharacterRunPose{};
}

void CharacterAnimatorController::PerformRunAnimation() {
  if (_animator) _animator->SetBool(_isRunning, true);
}

void CharacterAnimatorController::PerformIdleAnimation() {
  if (_animator) _animator->SetBool(_isRunning, false);
}

}  // namespace game
