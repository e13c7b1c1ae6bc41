#include "game/runner/KeyCollectible.h"

#include "game/state/PlayerData.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/GameObject.h"

namespace game {

namespace {
void ShowEffectObject(gd::ParticleEffect* effect, bool shown) {
  if (effect) effect->gameObject()->SetActive(shown);
}
}  // namespace

void KeyCollectible::Rearm() {
  _spin.on = true;
  // The effect's object is shown only when the key is taken, in play: its room is made now, as the key is laid.
  if (collectEffect) collectEffect->Reserve();
  ShowEffectObject(collectEffect, false);
  if (collectibleTransform) collectibleTransform->SetActive(true);
  SetTrigger(true);
}

void KeyCollectible::OnDisable() {
  _spin.on = false;
  ShowEffectObject(collectEffect, false);
  if (collectibleTransform) collectibleTransform->SetActive(true);
}

void KeyCollectible::FixedUpdate() { _spin.Step(collectibleTransform); }

void KeyCollectible::OnTriggerEnter(gd::Collider* other) {
  if (!Runner(other) || !Armed()) return;
  // The effect's object has been hidden since OnEnable, so it is shown before Play is called.
  ShowEffectObject(collectEffect, true);
  SetTrigger(false);
  PlayerData::Instance().AddKey();
  if (collectEffect) collectEffect->Play();
  if (collectibleTransform) collectibleTransform->SetActive(false);
  DeactivateLater();
  PlaySound("key-collect", true);
}

}  // namespace game
