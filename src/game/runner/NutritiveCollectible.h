// A money pick-up: the runner's touch adds its value to the level's money and the saved money. Money does not spin
// (keys do, KeyCollectible).
#pragma once

#include "game/runner/CollectibleBase.h"

namespace gd {
class GameObject;
class ParticleEffect;
}  // namespace gd

namespace game {

class NutritiveCollectible : public CollectibleBase {
 public:
  game::CollectibleType CollectibleType() const override { return game::CollectibleType::NUTRITIVE; }

  void OnDisable() override;
  void OnTriggerEnter(gd::Collider* other) override;

  gd::GameObject* collectibleMesh = nullptr;         // the visible part
  gd::ParticleEffect* moneyCollectEffect = nullptr;  // played on collection

 protected:
  void Rearm() override;
  gd::ParticleEffect* CollectEffect() const override { return moneyCollectEffect; }
};

}  // namespace game
