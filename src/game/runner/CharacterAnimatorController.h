// Switches the character's running animation on and off through the animator's "IsRunning" parameter; the
// animator's model shows it through CharacterRunPose, which the constructor installs as the animator's onAnimate.
#pragma once

namespace gd {
class Animator;
}

namespace game {

class CharacterAnimatorController {
 public:
  // A character without an animator gets a controller that does nothing.
  explicit CharacterAnimatorController(gd::Animator* animator);

  void PerformRunAnimation();
  void PerformIdleAnimation();

 private:
  gd::Animator* _animator;
  int _isRunning;
};

}  // namespace game
