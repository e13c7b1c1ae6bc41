// Whether the result platform's race of the current level has started.
#pragma once

#include <cstdint>

namespace game {

enum class RaceStatus : std::int32_t { RACING = 0, NOT_RACING = 1 };

}  // namespace game
