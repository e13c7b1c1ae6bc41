/*
 * Switches a pooled platform between handed out and idle; each switch off is also counted as a
 * pool return.
 */
#include "game/level/PlatformBase.h"

#include "game/level/PoolReturns.h"
#include "platform/scene/GameObject.h"

namespace game {

void PlatformBase::Activate() {
  _active = true;
  gameObject()->SetActive(true);
}

void PlatformBase::Deactivate() {
  _active = false;
  CountPoolReturn();
  gameObject()->SetActive(false);
}

}  // namespace game
