// The level's life-cycle channel, owned by the character; everything else reaches it through the character.
#pragma once

#include "game/base/CharacterEventType.h"
#include "game/base/EventManager.h"

namespace game {

using CharacterEvent = GameEvent<CharacterEventType>;

class CharacterEventManager : public EventManager<CharacterEventType> {
 public:
  CharacterEventManager();
};

}  // namespace game
