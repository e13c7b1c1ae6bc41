// What the generator just built, for the log and the player view; nothing in the track's layout depends on it.
#pragma once

#include <cstdint>

#include "game/level/LevelEnums.h"

namespace game {

struct Level {
  Level(int levelIndex, game::LevelLength levelLength, game::LevelDifficulty levelDifficulty)
      : LevelIndex(levelIndex), LevelLength(levelLength), LevelDifficulty(levelDifficulty) {}

  std::int32_t LevelIndex;
  game::LevelLength LevelLength;
  game::LevelDifficulty LevelDifficulty;
};

}  // namespace game
