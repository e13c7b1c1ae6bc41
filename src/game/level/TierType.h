// The tier of a race car model. Stored as a 32-bit signed integer; never renumber.
#pragma once

#include "game/level/LevelEnums.h"

namespace game {

#define GD_TIER_TYPE(V) \
  V(A, 0)               \
  V(B, 1)               \
  V(R, 2)               \
  V(S, 3)               \
  V(X, 4)
GD_LEVEL_ENUM(TierType, GD_TIER_TYPE)

}  // namespace game
