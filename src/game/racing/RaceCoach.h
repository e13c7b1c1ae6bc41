// The end screen's coach: how long a car takes down the strip for a given way of shifting, worked out from the same
// power model the race drives with (a speed glide per gear on an out-sine curve, the buttons back when the glide's
// whole milliseconds have passed, nitrous as a multiplier). Pure functions, so the verdict can be checked on paper.
//
// The coach only explains the race; it never changes it.
#pragma once

#include <cstddef>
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

// The same model stepped a little at a time: the race controls advance it while the race runs, so the end screen's
// frame only finishes what is left instead of driving the whole race again. Stepped to the end it gives exactly
// CoachRaceTime, provided every press and the nitrous are known before the model passes their moment.
class CoachRun {
 public:
  CoachRun() = default;
  CoachRun(const GearTables& car, float onTimeFrom, float distance);
  // As a new run of that car, or as a default one (Clear), keeping the lists' room: a race's start and its end
  // screen then make their models without taking from the heap.
  void Reset(const GearTables& car, float onTimeFrom, float distance);
  void Clear();
  // Room for a car of up to this many gears, made at loading so that no race's start or end takes from the heap.
  void Reserve(std::size_t gears);
  // Steps up to `until` seconds after the start signal (or until the car is at the line).
  void AdvanceTo(float until, const std::vector<ShiftRequest>& requests, const NitrousUse& nitrous);
  // Seconds from the start signal to the line, stepping on as far as needed; infinity when it never gets there.
  float Finish(const std::vector<ShiftRequest>& requests, const NitrousUse& nitrous);
  bool started() const { return _started; }

 private:
  // One step of the model; true once the car is at the line or has given up.
  bool Step(const std::vector<ShiftRequest>& requests, const NitrousUse& nitrous);
  void Shift(float t, bool up);

  struct Glide {
    float start = 0, from = 0, to = 0, duration = 0;
    float end() const;
    float At(float t) const;
  };
  float SpeedAt(float t) const;

  bool _started = false;
  GearTables _car;
  float _onTimeFrom = 0, _distance = 0;
  std::vector<Glide> _glides;
  int _gears = 0;
  int _gear = 0;          // the gear the next upshift engages
  float _busyUntil = -1;  // a shift is under way until then
  int _change = 0;        // what the shift under way does to the gear counter when it ends
  std::size_t _next = 0;  // the next press to take
  int _step = 0;
  float _x = 0;
  float _arrival = -1;  // seconds to the line once known; infinity: never
};

// Room in the models the end screen finishes (CoachRaceTime, Coach) for a car of up to this many gears.
void ReserveCoachRoom(std::size_t gears);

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
// The same from the two runs the race advanced: as driven (on time from never) and on time from the start.
CoachVerdict Coach(const CoachRun& asDriven, const CoachRun& onTime, const std::vector<ShiftRequest>& requests,
                   const NitrousUse& nitrous, float opponentTime);

// The grade of one upshift by how long after the buttons opened it came (the moment the coach counts as on time):
// "PERFECT", "GOOD" or "LATE". Display only: the race takes every shift alike.
const char* ShiftGrade(float lateBy);
inline constexpr float kPerfectShiftWithin = 0.15f;  // seconds
inline constexpr float kGoodShiftWithin = 0.35f;

// The coach's line for the end screen, e.g. "Late shifts cost 1.24 s. Shifting on time would have won!".
std::string CoachLine(const CoachVerdict& verdict, bool won);

}  // namespace game
