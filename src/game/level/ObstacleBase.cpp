/*
 * Switches a pooled obstacle between handed out and idle; each switch off is also counted as a
 * pool return.
 */
#include "game/level/ObstacleBase.h"

#include "game/level/PoolReturns.h"
#include "platform/scene/GameObject.h"

namespace game {

void ObstacleBase::Activate() {
  _active = true;
  gameObject()->SetActive(true);
}

void ObstacleBase::Deactivate() {
  _active = false;
  CountPoolReturn();
  gameObject()->SetActive(false);
}

}  // namespace game
