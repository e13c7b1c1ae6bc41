// The follow camera's modes. The numbers are part of the content format.
#pragma once

#include <cstdint>

namespace game {

enum class CameraFollowType : std::int32_t {
  BASIC = 0,   // follow the runner from a fixed height and distance
  END = 1,     // only a choice of sideways limit (the result platform's)
  BOUNDS = 2,  // frame the two race cars
};

}  // namespace game
