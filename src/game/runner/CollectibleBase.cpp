#include "game/runner/CollectibleBase.h"

#include "game/base/Timer.h"
#include "game/core/PlayerCharacter.h"
#include "game/level/PoolReturns.h"
#include "game/services/AudioManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace game {

void PickupSpin::Step(gd::GameObject* part) const {
  if (!on || !part) return;
  const float dt = gd::CurrentTime().deltaTime;
  part->transform().Rotate({degreesPerSecond.x * dt, degreesPerSecond.y * dt, degreesPerSecond.z * dt});
}

void CollectibleBase::Activate() {
  _active = true;
  _spent = false;
  ++_handOuts;
  gameObject()->SetActive(true);
}

void CollectibleBase::Deactivate() {
  _active = false;
  CountPoolReturn();
  gameObject()->SetActive(false);
}

void CollectibleBase::Reuse() {
  _active = true;
  ++_handOuts;
  CountAsEnabledNow();
  // Not collected since its last hand-out, it is as a hand-out leaves it (a level reuses thousands of these).
  if (!_spent && !_effectPlaysOnEnable) return;
  _spent = false;
  // In the order a switch would: the effect stops and clears as it goes off, the pick-up is set up as it comes on,
  // then the effect hears its switch-on, if it is still shown.
  gd::ParticleEffect* effect = CollectEffect();
  if (effect && effect->isActiveAndEnabled()) effect->Stop(true);
  Rearm();
  if (effect && effect->isActiveAndEnabled()) {
    effect->CountAsEnabledNow();
    if (effect->playOnAwake) effect->Play();
  }
}

void CollectibleBase::Awake() {
  // The life token the delayed switch-off guards with is made now, at loading, not at the first collection.
  (void)Life();
  const gd::ParticleEffect* effect = CollectEffect();
  _effectPlaysOnEnable = effect && effect->playOnAwake;
  _collider = GetComponent<gd::BoxCollider>();
  if (!_collider)
    gd::Log::Error("CollectibleBase: the pick-up \"" + gameObject()->name() +
                   "\" has no BoxCollider; give its template a trigger box");
}

PlayerCharacter* CollectibleBase::Runner(gd::Collider* other) {
  // Looks only on the object that owns the collider.
  return other ? other->gameObject()->GetComponent<PlayerCharacter>() : nullptr;
}

void CollectibleBase::DeactivateLater() {
  _spent = true;
  std::uint32_t handOut = _handOuts;
  Timer::Instance().TimerWait(*this, kDeactivateDelay, [this, handOut] {
    if (_handOuts == handOut) Deactivate();
  });
}

void CollectibleBase::SetTrigger(bool on) {
  if (_collider) _collider->SetTrigger(on);
}

bool CollectibleBase::Armed() const { return !_collider || _collider->isTrigger(); }

void CollectibleBase::PlaySound(std::string_view name, bool overPlay) {
  if (AudioManager* audio = AudioManager::Instance()) audio->Play(name, overPlay);
}

}  // namespace game
