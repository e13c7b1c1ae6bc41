/*
 * Ties one sound to the character's run events: Start subscribes once, and the handlers call Play
 * to start or stop it.
 */
#include "game/services/RunMusic.h"

#include "game/core/CharacterBase.h"
#include "game/services/AudioManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

void RunMusic::Start() {
  if (_subscribed) return;
  auto* character = gameObject()->scene().FindObjectOfType<CharacterBase>(true);
  // Leaves before the flag is set, so a later call can still subscribe.
  if (!character || !character->GetEventManager()) return;
  _subscribed = true;
  CharacterEventManager* events = character->GetEventManager();
  events->SubscribeEvent(CharacterEventType::ON_START, [this] { Play(true); });
  for (CharacterEventType end :
       {CharacterEventType::ON_LEVEL_END, CharacterEventType::ON_RESTART, CharacterEventType::ON_FINISH})
    events->SubscribeEvent(end, [this] { Play(false); });
}

void RunMusic::Play(bool on) {
  AudioManager* audio = AudioManager::Instance();
  // Looked up at each event rather than kept, and null is tolerated.
  if (!audio) return;
  if (on)
    audio->Play(sound, false);
  else
    audio->Stop(sound);
}

}  // namespace game
