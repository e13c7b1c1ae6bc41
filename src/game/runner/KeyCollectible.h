// A key: the runner's touch adds one key to the saved key count, whatever the pick-up's value. Keys spin while
// handed out.
#pragma once

#include "game/runner/CollectibleBase.h"

namespace gd {
class GameObject;
class ParticleEffect;
}  // namespace gd

namespace game {

class KeyCollectible : public CollectibleBase {
 public:
  static constexpr float kSpinDegreesPerSecond = 50;

  game::CollectibleType CollectibleType() const override { return game::CollectibleType::KEY; }

  void OnDisable() override;
  // Turns the visible part about its own x axis, 50 degrees a second.
  void FixedUpdate() override;
  void OnTriggerEnter(gd::Collider* other) override;

  gd::GameObject* collectibleTransform = nullptr;  // the visible part
  gd::ParticleEffect* collectEffect = nullptr;     // its object is shown only for a collection

 protected:
  void Rearm() override;
  gd::ParticleEffect* CollectEffect() const override { return collectEffect; }

 private:
  PickupSpin _spin{{-kSpinDegreesPerSecond, 0, 0}};
};

}  // namespace game
