// How the runner moves: along the track with sideways steering, or walking freely with the joystick.
#pragma once

#include <cstdint>

namespace game {

enum class MovementType : std::int32_t {
  LINEER = 0,  // running along the track, steered sideways
  FREE = 1,    // walking on the result platform with the joystick
};

}  // namespace game
