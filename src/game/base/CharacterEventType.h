// The events of a level's life cycle, raised on the character's channel.
#pragma once

#include <cstdint>

namespace game {

enum class CharacterEventType : std::int32_t {
  ON_DEATH = 0,
  ON_RESTART = 1,
  ON_FINISH = 2,
  ON_FINISH_SCREEN = 3,
  ON_START = 4,
  ON_LEVEL_END = 5,
  ON_RACE = 6,
  ON_LEVEL_GENERATED = 7,
};

}  // namespace game
