// The authored record of one level. Loaded once by the catalogue and shared read-only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/level/CarSelection.h"
#include "game/level/KeyPositionInfo.h"
#include "game/level/LevelSection.h"
#include "game/state/CarComponents.h"

namespace game {

struct LevelGenerationData {
  std::int32_t index = 0;   // the level index this record is for
  std::int32_t lenght = 0;  // ordinary platforms laid after the first one
  std::vector<KeyPositionInfo> keys;
  std::vector<LevelSection> levelSections;  // in order along the track
  CarComponents emptyCarValues;             // where the level's collected car values start from
  CarComponents playerCarStartValues;       // the player's race car before parts are added
  CarSelection opponentCar;
  std::vector<CarSelection> selectableCarsInLevel;  // in the order of the result platform's show areas

  std::string file;  // the content file it was read from, for messages

  int SectionCount() const { return static_cast<int>(levelSections.size()); }
};

}  // namespace game
