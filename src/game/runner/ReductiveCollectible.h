// A reductive pick-up: the runner's touch takes its value from the level's money and the saved money, when the
// balance covers it.
#pragma once

#include "game/runner/CollectibleBase.h"

namespace gd {
class GameObject;
class ParticleEffect;
}  // namespace gd

namespace game {

class ReductiveCollectible : public CollectibleBase {
 public:
  game::CollectibleType CollectibleType() const override { return game::CollectibleType::REDUCTIVE; }

  void OnDisable() override;
  void OnTriggerEnter(gd::Collider* other) override;

  gd::GameObject* collectibleMesh = nullptr;         // the visible part
  gd::ParticleEffect* moneyCollectEffect = nullptr;  // authored, never played: a loss has no sparkle

 protected:
  void Rearm() override;
  gd::ParticleEffect* CollectEffect() const override { return moneyCollectEffect; }
};

}  // namespace game
