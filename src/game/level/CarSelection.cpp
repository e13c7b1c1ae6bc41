/*
 * Reduces a car's specs to one power figure, reading the weights from the shared configuration
 * anew on each call.
 */
#include "game/level/CarSelection.h"

#include "game/state/GameConfig.h"

namespace game {

float CarSelection::CalculatePower() const {
  const GameConfig& config = GameConfig::Instance();
  return carSpecs.enginePower * config.engineEffectPercentage + carSpecs.turbo * config.turboEffectPercentage +
         carSpecs.intake * config.intakeEffectPercentage + carSpecs.weight * config.weightEffectPercentage;
}

}  // namespace game
