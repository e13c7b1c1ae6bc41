// The finish line's volume. The first car through it decides the race: LevelData.IsLevelCompleted is whether
// that car is the player's. It then stops being a trigger, so a later arrival counts for nothing; the result
// platform arms it again when the next race starts.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class FinishTrigger : public gd::Component {
 public:
  void OnTriggerEnter(gd::Collider* other) override;
};

}  // namespace game
