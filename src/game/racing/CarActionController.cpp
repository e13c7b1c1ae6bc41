/*
 * Passes FixedUpdate on to the subscribed callbacks, and drops it while switched off.
 */
#include "game/racing/CarActionController.h"

namespace game {

void CarActionController::FixedUpdate() {
  if (_active) OnRaceStarted.Invoke();
}

}  // namespace game
