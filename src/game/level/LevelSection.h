// One stretch of the track between the start and the finish: its pick-ups and its part gates.
#pragma once

#include <cstdint>
#include <vector>

#include "game/level/GateData.h"
#include "game/level/LevelEnums.h"

namespace game {

struct LevelSection {
  CollectiblePatternType patternType = CollectiblePatternType::NONE;
  // Empty: no pick-ups. NONE => (1) Collectible Count; TRIANGLE => (1) Row Count;
  // RECTANGLE => (1) Row Count | (2) Column Count.
  std::vector<std::int32_t> patternArgs;
  float reductiveRatio = 0;  // chance, 0 to 1, that a pick-up is a reductive one
  std::vector<GateData> gateDatas;
  bool isStaticSpacing = false;  // true: rows are `spacing` apart; false: rows share the section evenly
  float spacing = 0;
};

}  // namespace game
