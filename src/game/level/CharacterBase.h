// Stand-in for the runner until its life cycle is built: it owns the level event channel and is placed by the
// generator. Move it to the core folder when the character lands there.
#pragma once

#include <memory>

#include "game/core/CharacterEventManager.h"
#include "platform/scene/Component.h"

namespace game {

class CharacterBase : public gd::Component {
 public:
  CharacterEventManager* GetEventManager() {
    if (!_eventManager) _eventManager = std::make_unique<CharacterEventManager>();
    return _eventManager.get();
  }

 private:
  std::unique_ptr<CharacterEventManager> _eventManager;
};

}  // namespace game
