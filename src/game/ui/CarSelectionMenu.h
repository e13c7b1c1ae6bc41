// The power equaliser banner. Stand-in: it only remembers whether it is shown and the last equalising asked for.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class CarSelectionMenu : public gd::Component {
 public:
  void In() { shown = true; }
  void Out() { shown = false; }
  void StartEqualizing(float basePower, float additionalPower, float duration) {
    lastBasePower = basePower;
    lastAdditionalPower = additionalPower;
    lastDuration = duration;
  }

  bool shown = false;
  float lastBasePower = 0;
  float lastAdditionalPower = 0;
  float lastDuration = 0;
};

}  // namespace game
