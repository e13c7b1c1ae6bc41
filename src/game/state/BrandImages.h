// The logo shown on gates for one part brand.
#pragma once

#include <string>

#include "game/level/LevelEnums.h"

namespace game {

struct BrandImages {
  PieceBrand Brand = PieceBrand::ALFA_ROMEO;
  std::string Logo;  // sprite name
};

}  // namespace game
