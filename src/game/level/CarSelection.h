// One car of a level's race side: the opponent, or a car on show on the result platform.
#pragma once

#include <cstdint>

#include "game/level/TierType.h"
#include "game/state/CarComponents.h"

namespace game {

struct CarSelection {
  std::int32_t price = 0;  // keys needed to choose the car; 0 or less is free
  TierType carTier = TierType::A;
  std::int32_t carID = 0;  // id of the car model within its tier
  CarComponents carSpecs;  // the values this car races with

  // The displayed power: engine, turbo, intake and weight weighted by the configuration, summed in that order.
  float CalculatePower() const;
};

}  // namespace game
