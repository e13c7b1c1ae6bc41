// The tier of a race car model. Stored as a 32-bit signed integer; never renumber.
#pragma once

#include <cstdint>

namespace game {

enum class TierType : std::int32_t {
  A = 0,
  B = 1,
  R = 2,
  S = 3,
  X = 4,
};

}  // namespace game
