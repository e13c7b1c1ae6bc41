// The logo, and the maker's name, shown on gates for one part brand. The brands' values stay as the records
// store them; what a player reads is the content's (invented) maker.
#pragma once

#include <string>

#include "game/level/LevelEnums.h"

namespace game {

struct BrandImages {
  PieceBrand Brand = PieceBrand::ALFA_ROMEO;
  std::string Logo;  // sprite name
  std::string Name;  // the maker's name on the gate; empty: the brand's own name
};

}  // namespace game
