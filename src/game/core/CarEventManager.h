// One race car's channel, created by the car when it initialises.
#pragma once

#include "game/core/CarEventType.h"
#include "game/core/EventManager.h"

namespace game {

using CarEvent = GameEvent<CarEventType>;

class CarEventManager : public EventManager<CarEventType> {
 public:
  CarEventManager();
};

}  // namespace game
