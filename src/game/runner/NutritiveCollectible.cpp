/*
 * Pays the runner once for touching a money pick-up: Rearm arms the trigger and shows the mesh,
 * the touch disarms it, moves the money and hides the mesh again, and DeactivateLater ends its
 * turn.
 */
#include "game/services/AnalyticEventManager.h"
#include "game/runner/NutritiveCollectible.h"

#include "game/core/PlayerCharacter.h"
#include "game/state/LevelData.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/GameObject.h"

namespace game {

void NutritiveCollectible::Rearm() {
  if (collectibleMesh) collectibleMesh->SetActive(true);
  SetTrigger(true);
}

void NutritiveCollectible::OnDisable() {
  // Shown again while idle, so a copy the pool hands out later is visible.
  if (collectibleMesh) collectibleMesh->SetActive(true);
}

void NutritiveCollectible::OnTriggerEnter(gd::Collider* other) {
  PlayerCharacter* runner = Runner(other);
  if (!runner || !Armed()) return;
  SetTrigger(false);
  // The gain is measured instead of taken from Value(), so the line carries what the balance
  // really rose by; no rise, no line.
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
