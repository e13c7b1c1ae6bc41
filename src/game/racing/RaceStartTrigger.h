// The volume on the result platform that starts the race at once when the character walks into it after the
// choice (the result platform ignores it before a car is chosen and after the race has started).
#pragma once

#include "platform/scene/Component.h"

namespace game {

class RaceStartTrigger : public gd::Component {
 public:
  void OnTriggerEnter(gd::Collider* other) override;
};

}  // namespace game
