// The moments the game reports to analytics, raised on the analytics channel (AnalyticEventManager).
#pragma once

#include <cstdint>

namespace game {

enum class AnalyticEventType : std::int32_t {
  ON_GAME_START = 0,
  ON_LEVEL_STARTED = 1,
  ON_LEVEL_FINISHED = 2,
  ON_LEVEL_SUCCEED = 3,
  ON_LEVEL_FAILED = 4,
  ON_LEVEL_RESTARTED = 5,
  ON_LEVEL_COUNT_REACHED_MILESTONE = 6,
  ON_CAR_SELECTED = 7,
  ON_RUN_TRACK_COMPLETED = 8,
  ON_RACE_TRACK_COMPLETED = 9,
  ON_NITROUS_USED = 10,
};

}  // namespace game
