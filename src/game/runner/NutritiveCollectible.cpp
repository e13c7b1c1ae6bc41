#include "game/services/AnalyticEventManager.h"
#include "game/runner/NutritiveCollectible.h"

#include "game/core/PlayerCharacter.h"
#include "game/state/LevelData.h"
#include "platform/engine/Current.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace game {

void NutritiveCollectible::OnEnable() {
  _isRotateAllowed = false;
  if (collectibleMesh) collectibleMesh->SetActive(true);
  SetTrigger(true);
}

void NutritiveCollectible::OnDisable() {
  _isRotateAllowed = false;
  // Shown again while idle, so a copy the pool hands out later is visible.
  if (collectibleMesh) collectibleMesh->SetActive(true);
}

void NutritiveCollectible::FixedUpdate() {
  if (!_isRotateAllowed || !collectibleMesh) return;
  float dt = gd::CurrentTime().deltaTime;
  collectibleMesh->transform().Rotate({0, 0, -kSpinDegreesPerSecond * dt});
}

void NutritiveCollectible::OnTriggerEnter(gd::Collider* other) {
  PlayerCharacter* runner = Runner(other);
  if (!runner || !Armed()) return;
  SetTrigger(false);
  const int before = LevelData::Instance().Balance();
  LevelData::Instance().AppendCurrentBalance(Value());
  if (const int added = LevelData::Instance().Balance() - before; added > 0)
    AnalyticEventManager::Instance().MoneyEarned("pickup", added);
  if (moneyCollectEffect) moneyCollectEffect->Play();
  if (collectibleMesh) collectibleMesh->SetActive(false);
  DeactivateLater();
  runner->UpdateBalanceText();
  PlaySound("money-collect", false);
}

}  // namespace game
