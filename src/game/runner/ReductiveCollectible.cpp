/*
 * Charges the runner once for touching the pick-up, which is used up even when the balance is too
 * small to pay.
 */
#include "game/services/AnalyticEventManager.h"
#include "game/runner/ReductiveCollectible.h"

#include "game/core/PlayerCharacter.h"
#include "game/state/LevelData.h"
#include "platform/scene/GameObject.h"

namespace game {

void ReductiveCollectible::Rearm() {
  if (collectibleMesh) collectibleMesh->SetActive(true);
  SetTrigger(true);
}

void ReductiveCollectible::OnDisable() {
  if (collectibleMesh) collectibleMesh->SetActive(true);
}

void ReductiveCollectible::OnTriggerEnter(gd::Collider* other) {
  PlayerCharacter* runner = Runner(other);
  if (!runner || !Armed()) return;
  SetTrigger(false);
  // With a value of 50 and a balance of 30 the subtraction is refused, taken is 0 and no line is
  // written, yet the mesh still goes and the sound still plays.
  const int before = LevelData::Instance().Balance();
  LevelData::Instance().SubtractCurrentBalance(Value());  // refused when the balance is short of it
  if (const int taken = before - LevelData::Instance().Balance(); taken > 0)
    AnalyticEventManager::Instance().MoneySpent("reductive_pickup", taken);
  if (collectibleMesh) collectibleMesh->SetActive(false);
  DeactivateLater();
  runner->UpdateBalanceText();
  PlaySound("reductive-collect", true);
}

}  // namespace game
