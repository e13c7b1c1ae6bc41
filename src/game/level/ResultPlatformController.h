// Stand-in for the result platform's controller until the racing folder brings the race set-up: the three calls
// the generator makes, doing nothing yet. Move it there when it does.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class ResultPlatformController : public gd::Component {
 public:
  void DeactivateSpawnedRaceCars() {}
  void GenerateOpponentCar() {}
  void GenerateSelectableCars() {}
};

}  // namespace game
