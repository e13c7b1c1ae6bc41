/*
 * Charges the runner for touching the pick-up, then retires it until enabling restores its mesh
 * and trigger.
 */
#include "game/runner/ReductiveCollectible.h"

#include "game/core/PlayerCharacter.h"
#include "game/state/LevelData.h"
#include "platform/scene/GameObject.h"

namespace game {

void ReductiveCollectible::OnEnable() {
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
  // The outcome is not checked here: the mesh disappears and the sound plays whether or not the
  // balance covered the value.
  LevelData::Instance().SubtractCurrentBalance(Value());
  if (collectibleMesh) collectibleMesh->SetActive(false);
  DeactivateLater();
  runner->UpdateBalanceText();
  PlaySound("reductive-collect", true);
}

}  // namespace game
