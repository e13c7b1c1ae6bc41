// The end screen's coach: how long a car takes down the strip for a given way of shifting, worked out from the same
// power model the race drives with (a speed glide per gear on an out-sine curve, the buttons back when the glide's
// whole milliseconds have passed, nitrous as a multiplier). Pure functions, so the verdict can be checked on paper.
//
// The coach only explains the race; it never changes it.
#pragma once

#include <string>
#include <vector>

namespace game {

// A car's manual tables: the target speed of each gear and how long its glide lasts.
struct GearTables {
  std::vector<float> speeds;
  std::vector<float> times;
};

// One press of the race controls, in seconds after the start signal.
struct ShiftRequest {
  float at = 0;
  bool up = true;  // false: a downshift
};

struct NitrousUse {
  bool used = false;
  float at = 0;  // seconds after the start signal (negative: pressed during the countdown)
  float factor = 1;
  float duration = 0;
};

// Seconds from the start signal until the car has covered `distance`. The presses in `requests` are taken as they
// came (a press the car would refuse changes nothing); from `onTimeFrom` seconds on, every upshift still to come is
// taken the moment the buttons allow it. Infinity when the car never gets there (it never launched).
float CoachRaceTime(const GearTables& car, const std::vector<ShiftRequest>& requests, float onTimeFrom,
                    const NitrousUse& nitrous, float distance);

// The wait a glide's caller does before the buttons are back: the duration's whole milliseconds.
float ButtonsBackAfter(float duration);

// Seconds of the start signal at which each upshift would come if taken the moment the buttons allow it.
std::vector<float> OnTimeShifts(const GearTables& car);

struct CoachVerdict {
  float lateShiftCost = 0;  // seconds the late shifts cost against shifting on time (never below 0)
  float onTimeTime = 0;     // the player's time with every shift on time
  bool onTimeWins = false;  // shifting on time beats the opponent's time
};

// The player's presses against the same car shifted on time (nitrous at the same moment in both), and that
// time against the opponent's.
CoachVerdict Coach(const GearTables& player, const std::vector<ShiftRequest>& requests, const NitrousUse& nitrous,
                   float distance, float opponentTime);

// The coach's line for the end screen, e.g. "Late shifts cost 1.24 s. Shifting on time would have won!".
std::string CoachLine(const CoachVerdict& verdict, bool won);

}  // namespace game
