// The race car catalogue: an authored list of car models in authored order.
#pragma once

#include <vector>

#include "game/level/RaceCarTemplate.h"

namespace game {

struct CarData {
  std::vector<RaceCarTemplate> RaceCarTemplates;

  // "Generate Infos Automatically": numbers the models within each run of one tier (0, 1, ... restarting when the
  // tier changes) and names each after its template. A content tool runs it when the list is edited, not the game.
  void GenerateInfos();
};

}  // namespace game
