// What a headless run did, written as one JSON object at its end (--summary FILE, or "-" for stdout):
//
//   {"levelsPlayed":3,"won":2,"lost":1,"restarts":0,"finalLevelIndex":2,"money":310,"keys":2,"score":...,
//    "meanRaceSeconds":6.1,"simulatedSeconds":95.2,"frames":5712,"peakBytes":...,"currentBytes":...,
//    "pools":{"platforms":..,"obstacles":..,"collectibles":..,"gates":..,"showroom":..},
//    "objectsCreatedAfterFirstLevel":0,"startupWarnings":0,"startupErrors":1,"warnings":0,"errors":0}
//
// A level is played when its end screen is claimed, won or lost; a restart is the level begun again after too
// many refused gates. The race time runs from the race's start (ON_RACE) to the end screen (ON_FINISH_SCREEN),
// game time. Warnings and errors are counted apart for the start-up (up to the first frame's end) and for play
// after it. Everything in it is a function of the content, the seed and the flags, so two runs give the same
// bytes; the wall-clock seconds are added ("wallSeconds") only when asked for (--wall-time), since they differ.
#pragma once

#include <cstdint>
#include <string>

namespace app {

struct PoolSizes {
  std::size_t platforms = 0, obstacles = 0, collectibles = 0, gates = 0, showroom = 0;
  bool operator==(const PoolSizes&) const = default;
};

struct RunSummary {
  int levelsPlayed = 0;
  int won = 0;
  int lost = 0;
  int restarts = 0;
  int mostAttempts = 0;  // the most attempts (losses and restarts included) one level took until it was won
  int finalLevelIndex = 0;
  int money = 0;
  int keys = 0;
  int score = 0;
  double raceSecondsTotal = 0;
  int races = 0;
  double simulatedSeconds = 0;
  double wallSeconds = -1;  // negative: not written
  std::uint64_t frames = 0;
  std::int64_t peakBytes = 0;
  std::int64_t currentBytes = 0;
  PoolSizes pools;
  // Taken once the run is warmed up (20 levels, or all of a shorter run), so growth after it shows.
  PoolSizes poolsAfterWarmUp;
  std::int64_t bytesAfterWarmUp = 0;
  long long objectsCreatedAfterFirstLevel = 0;
  std::size_t startupWarnings = 0;  // logged by the start-up and the first frame
  std::size_t startupErrors = 0;
  std::size_t warnings = 0;  // logged after the first frame
  std::size_t errors = 0;

  double MeanRaceSeconds() const { return races > 0 ? raceSecondsTotal / races : 0; }
  // One line of JSON, fixed key order, numbers with fixed precision.
  std::string ToJson() const;
};

}  // namespace app
