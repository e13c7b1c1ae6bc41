// The running motion of the character's model, posed in code since the animator has no clips: while the
// animator's "IsRunning" is on, the limbs of its rig swing about their own x axis, arms against legs and left
// against right; when it goes off, the swing fades out and the limbs come to rest at no rotation.
//
// The limbs are the rig's children named "LeftArm", "RightArm", "LeftLeg" and "RightLeg" (each a pivot at the
// shoulder or hip, with its mesh hanging below); a rig without some of them just swings the ones it has. Installed
// as the animator's onAnimate by CharacterAnimatorController, so it keeps its own state and needs nothing else.
#pragma once

#include <array>

namespace gd {
class Animator;
class Transform;
}  // namespace gd

namespace game {

class CharacterRunPose {
 public:
  static constexpr const char* kLimbNames[4] = {"LeftArm", "RightArm", "LeftLeg", "RightLeg"};
  static constexpr float kStridesPerSecond = 1.6f;  // full swing cycles per second
  static constexpr float kArmSwing = 35;            // degrees each way at full swing
  static constexpr float kLegSwing = 40;
  static constexpr float kBlendRate = 6;  // how fast the swing fades in and out, full swings per second

  void operator()(gd::Animator& animator, float deltaTime);

  float blend() const { return _blend; }

 private:
  static void Pose(gd::Transform* rig, float swing);  // swing in [-1, 1]

  float _phase = 0;  // radians
  float _blend = 0;  // 0 at rest, 1 at full swing
  gd::Transform* _posedRig = nullptr;
};

}  // namespace game
