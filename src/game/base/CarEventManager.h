// One race car's channel, created by the car when it initialises.
#pragma once

#include "game/base/CarEventType.h"
#include "game/base/EventManager.h"

namespace game {

using CarEvent = GameEvent<CarEventType>;

class CarEventManager : public EventManager<CarEventType> {
 public:
  CarEventManager();
};

}  // namespace game
