// The events of one race car's race, raised on that car's channel.
#pragma once

#include <cstdint>

namespace game {

enum class CarEventType : std::int32_t {
  ON_START = 0,
  ON_LAUNCH = 1,
  ON_RACE = 2,
  ON_MANUAL_RACE = 3,
  ON_FINISH_LINE = 4,
};

}  // namespace game
