// Moves one race car down the strip: a current speed changed in timed glides (one per gear) and a nitrous
// multiplier; each physics step the car advances by speed x multiplier x step time along its forward direction.
//
// Glides: a tween of the speed on game time (out-sine) from its value at the call to the target. The awaited form
// also waits a wall-clock delay of the glide's whole milliseconds, and its caller goes on when that delay ends.
// A glide never stops another: while two run, the later one writes after the earlier one every frame (tweens run
// in the order they were started), so it decides the speed; each writes its exact target at its own end.
//
// Two drivers: the automatic race (StartRace, all gears by itself) and the manual race (StartRaceManual, then one
// GearUp / GearDown per request).
#pragma once

#include <vector>

#include "game/base/Hook.h"
#include "game/state/Nitrous.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"
#include "platform/core/BlockPool.h"
#include "platform/time/Task.h"

namespace gd {
class Transform;
}

namespace game {

class CarBehaviourController : public gd::Component {
 public:
  // The engine pitch shaping of a shift: (from, to, totalDuration). The sound player's ChangeEngineSoundPitch
  // listens here (the pitch goes to `from` in the first quarter of the duration, then to `to`).
  static inline Hook<float, float, float> OnChangeEngineSoundPitch;

  // Remembers the transform to move and the start point; the car stands: speed 0, multiplier 1.
  void Init(gd::Transform* carTransform, gd::Vector3 startPoint);
  // Moves the car back to the start point over 1 s (in-out-sine); done after a 1 s wall-clock wait.
  gd::Task<> MoveToStartPoint();

  // Manual race: gear counter 0 and these tables; the speed is left as it is.
  void StartRaceManual(const std::vector<float>& transmissionTimes, const std::vector<float>& speedsByGear);
  // Automatic race through every gear; returns at once. Gear 0 is the launch and takes the first gear's time, so
  // `launchTime` is not used.
  void StartRace(float launchTime, const std::vector<float>& transmissionTimes, const std::vector<float>& speedsByGear);

  // Engages gear `_currentGear` (its speed over its time); the counter rises when the glide's wait ends. Past the
  // last gear it completes at once without change.
  gd::Task<> GearUp();
  // From gear g >= 1: glides to gear g's speed in half its time, then the counter falls. At 0 nothing happens.
  gd::Task<> GearDown();
  // The engine pitch for the shift about to happen, from the current gear's entry of both tables.
  void ModifyEngineSound();
  // Glide to a stop over `duration`, not awaited.
  void SlowDown(float duration);
  // Ramps the multiplier to the nitrous factor over 0.5 s, and snaps it back to 1 after the burn's duration (game
  // time, counted from now). The speed and the gears are untouched.
  void ApplyNitrous(Nitrous nitrous);
  // How long the current gear's acceleration lasts for the shift bar; 10 in the last gear.
  float GetCurrentShiftDuration() const;
  // One step of motion: speed x multiplier x the frame's step time (the fixed step inside a physics step).
  void MoveForward();

  float CurrentSpeed() const { return currentSpeed; }
  float NitrousPower() const { return nitrousPower; }
  // Manual race: upshifts less downshifts so far, which is also the index of the gear the next upshift engages.
  int CurrentGear() const { return _currentGear; }
  // Puts the counter at `gear` without a glide, as if the shifts before it had been made.
  void SetCurrentGear(int gear) { _currentGear = gear; }

  std::vector<float> transmissionsTimesForManualShifting;  // seconds per gear

 private:
  friend class CarBase;  // the power model stops the car at the finish line with a glide

  gd::Task<> Launch(float targetSpeed, float launchTime);
  // The race's own copy of the tables, in blocks from the pool: a race's start takes nothing from the heap.
  using Table = std::vector<float, gd::PoolAllocator<float>>;
  gd::Task<> SpeedUp(Table transmissionTimes, Table speedsByGear);
  gd::Task<> RunRace(Table transmissionTimes, Table speedsByGear);
  gd::Task<> ChangeCurrentSpeedInTimeAsync(float targetSpeed, float duration);
  void ChangeCurrentSpeedInTime(float targetSpeed, float duration);

  int _currentGear = 0;
  gd::Transform* _carTransform = nullptr;
  gd::Vector3 _startPoint;
  float currentSpeed = 0;
  float nitrousPower = 1;
  std::vector<float> speedsByGearForManualShifting;
};

}  // namespace game
