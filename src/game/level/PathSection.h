// A straight piece of a path, for paths laid by direction. The level generator lays a straight track and does not
// use it.
#pragma once

#include <cstdint>

#include "platform/math/Vector.h"

namespace game {

enum class PathDirectionType : std::int32_t {
  FORWARD = 0,  // +z
  RIGHT = 1,    // +x
  LEFT = 2,     // -x
  DOWN = 3,     // -y
  UP = 4,       // +y
};

// The unit vector of a direction.
gd::Vector3 ToVector(PathDirectionType direction);

struct PathSection {
  PathDirectionType directionType = PathDirectionType::FORWARD;
  std::int32_t step = 0;
  float resolution = 1;

  gd::Vector3 Direction() const { return ToVector(directionType); }
  // The configuration's node distance divided by the resolution.
  float StepDistance() const;
};

}  // namespace game
