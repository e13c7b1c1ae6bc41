// The names of the events sent to the event-analytics client.
#pragma once

namespace game {

struct AnalyticsEventNames {
  static constexpr const char* LEVEL_GENERATED = "level_generated";
  static constexpr const char* LEVEL_FAILED = "fail_level";
  static constexpr const char* LEVEL_STARTED = "start_level";
  static constexpr const char* LEVEL_SUCCEED = "success_level";
  static constexpr const char* LEVEL_RESTARTED = "restart_level";
  static constexpr const char* LEVEL_FINISHED = "finish_level";
  static constexpr const char* CAR_SELECTED = "select_car";
  static constexpr const char* RUN_TRACK_COMPLETED = "complete_run_track";
  static constexpr const char* RACE_TRACK_COMPLETED = "complete_race_track";
  static constexpr const char* LEVEL_MILESTONE = "reach_level_milestone";
  static constexpr const char* BENCHMARK_COMPLETED = "benchmark_completed";
  // With a hyphen, unlike the others: the dashboards already know it under this name.
  static constexpr const char* NITROUS_USED = "nitrous-used";
};

}  // namespace game
