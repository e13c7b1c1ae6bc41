/*
 * Swings the limbs by a sine wave whose size follows a blend between rest and full swing. Each
 * call handles a changed rig first, then moves the blend, advances the phase and writes the
 * angles. Blend and phase carry over between calls.
 */
#include "game/runner/CharacterRunPose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/math/Quaternion.h"
#include "platform/render/Animator.h"
#include "platform/scene/Transform.h"

namespace game {

void CharacterRunPose::Pose(gd::Transform* rig, float swing) {
  if (!rig) return;
  // Left arm forward with the right leg, and the other way round.
  const float angles[4] = {kArmSwing * swing, -kArmSwing * swing, -kLegSwing * swing, kLegSwing * swing};
  for (int i = 0; i < 4; ++i)
    if (gd::Transform* limb = rig->Find(kLimbNames[i])) limb->SetLocalEulerAngles({angles[i], 0, 0});
}

void CharacterRunPose::operator()(gd::Animator& animator, float deltaTime) {
  static const int kIsRunning = gd::Animator::StringToHash("IsRunning");
  gd::Transform* rig = animator.rigEnabled ? animator.rig() : nullptr;
  // The model was switched: the one no longer posed stands at rest.
  if (rig != _posedRig) {
    // On the first call there is no earlier rig; Pose accepts the null.
    Pose(_posedRig, 0);
    _posedRig = rig;
  }
  if (!rig) return;

  const float target = animator.GetBool(kIsRunning) ? 1.0f : 0.0f;
  const float change = kBlendRate * std::max(deltaTime, 0.0f);
  // The limits stop the blend exactly at its target: 0.95 plus a change of 0.1 gives 1.
  _blend = _blend < target ? std::min(target, _blend + change) : std::max(target, _blend - change);
  if (_blend > 0) {
    constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
    _phase = std::fmod(_phase + kTwoPi * kStridesPerSecond * deltaTime, kTwoPi);
  } else {
    // The next run then starts from the limbs' rest position.
    _phase = 0;
  }
  Pose(rig, std::sin(_phase) * _blend * std::clamp(animator.rigWeight, 0.0f, 1.0f));
}

}  // namespace game
