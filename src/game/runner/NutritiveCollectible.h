// A money pick-up: the runner's touch adds its value to the level's money and the saved money.
#pragma once

#include "game/runner/CollectibleBase.h"

namespace gd {
class GameObject;
class ParticleEffect;
}  // namespace gd

namespace game {

class NutritiveCollectible : public CollectibleBase {
 public:
  static constexpr float kSpinDegreesPerSecond = 50;

  game::CollectibleType CollectibleType() const override { return game::CollectibleType::NUTRITIVE; }

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void OnTriggerEnter(gd::Collider* other) override;

  gd::GameObject* collectibleMesh = nullptr;         // the visible part
  gd::ParticleEffect* moneyCollectEffect = nullptr;  // played on collection

 private:
  // Money does not spin: nothing allows it; the step is kept beside the key's.
  bool _isRotateAllowed = false;
};

}  // namespace game
