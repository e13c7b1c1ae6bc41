// What the last race was made of, for the end screen: the start signal, the player's presses, both cars' tables and
// distances to the line, and when each car crossed it. The race controls fill it while the race runs; the end
// screen reads it through Summarise. One record, reset at each race's start (and by ResetStatics).
#pragma once

#include <cstddef>
#include <string>

#include "game/racing/RaceCoach.h"

namespace game {

// The gears a car is given room for at loading, in every list a race fills: no shipped car has more, and one that
// has only grows its lists once.
inline constexpr std::size_t kGearRoom = 16;

struct RaceRecord {
  static RaceRecord& Current();
  // As a new record, keeping the lists' room, so a race's start allocates nothing once a race has run.
  void Reset();
  // Room for a race of a car of up to `gears` gears and up to `presses` presses, made at loading.
  void Reserve(std::size_t gears, std::size_t presses);

  bool started = false;   // the start signal came
  double startTime = 0;   // game time of the start signal
  double stoppedAt = -1;  // seconds after the start signal when the cars were stopped; negative: not yet
  std::vector<ShiftRequest> requests;
  NitrousUse nitrous;
  GearTables player, opponent;
  float playerDistance = 0, opponentDistance = 0;  // from each car's start to the line
  float playerTime = -1, opponentTime = -1;        // seconds after the start signal at the line; negative: not there
  // The coach's two models of the player's car, as driven and on time, stepped while the race runs.
  CoachRun asDriven, onTime;
};

// The end screen's figures for one race.
struct RaceSummary {
  bool known = false;  // a race was recorded
  bool won = false;
  float playerTime = 0;    // measured at the line, or worked out from the player's presses when the car was
  float opponentTime = 0;  // stopped before it got there (the opponent likewise, from its tables)
  float margin = 0;        // seconds between the two, never below 0
  bool launched = false;   // the player's car left the line: an upshift came before the cars were stopped
  CoachVerdict coach;
};

RaceSummary Summarise(const RaceRecord& record, bool won);

// "12.34 s"; "--" for a time that is not a number.
std::string SecondsText(float seconds);

}  // namespace game
