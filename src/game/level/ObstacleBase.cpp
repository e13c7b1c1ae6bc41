/*
 * Switches a pooled obstacle on and off, keeping its own flag in step with its game object's
 * active state.
 */
#include "game/level/ObstacleBase.h"

#include "platform/scene/GameObject.h"

namespace game {

void ObstacleBase::Activate() {
  _active = true;
  gameObject()->SetActive(true);
}

void ObstacleBase::Deactivate() {
  _active = false;
  gameObject()->SetActive(false);
}

}  // namespace game
