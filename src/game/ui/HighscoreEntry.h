// One line of the leaderboard: a rival, or the player ("YOU").
#pragma once

#include <cstdint>
#include <string>

namespace game {

struct HighscoreEntry {
  bool isThisUser = false;
  std::int32_t score = 0;
  std::string name;
};

}  // namespace game
