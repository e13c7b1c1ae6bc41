/*
 * Derives each car's id and name in one pass; tiers A, A, B, A give ids 0, 1, 0, 0.
 */
#include "game/level/CarData.h"

namespace game {

void CarData::GenerateInfos() {
  TierType previousTier = TierType::A;
  int previousId = -1;
  for (RaceCarTemplate& car : RaceCarTemplates) {
    car.id = car.tierType == previousTier ? previousId + 1 : 0;
    car.name = car.modelTemplate ? car.modelTemplate->name() : std::string();
    previousTier = car.tierType;
    previousId = car.id;
  }
}

}  // namespace game
