#include "game/racing/CarBehaviourController.h"

#include <cstddef>
#include <string>
#include <utility>

#include "game/base/Timer.h"
#include "game/racing/RaceRecord.h"
#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace game {

void CarBehaviourController::Init(gd::Transform* carTransform, gd::Vector3 startPoint) {
  _carTransform = carTransform;
  _startPoint = startPoint;
  currentSpeed = 0;
  nitrousPower = 1;
  // The manual race's tables are copied in at its start: their room is made now, for any car.
  transmissionsTimesForManualShifting.reserve(kGearRoom);
  speedsByGearForManualShifting.reserve(kGearRoom);
}

// The tween itself is not awaited; a delay of the same length stands in for its end. Without a
// transform the caller still waits the full second.
gd::Task<> CarBehaviourController::MoveToStartPoint() {
  if (_carTransform) gd::Tweens::Move(*_carTransform, _startPoint, 1.0f).SetEase(gd::Ease::InOutSine);
  co_await gd::Delay{1.0f};
}

void CarBehaviourController::StartRaceManual(const std::vector<float>& transmissionTimes,
                                             const std::vector<float>& speedsByGear) {
  _currentGear = 0;
  // Assigned into the lists kept from the last race (the car's own tables come here each race).
  if (&transmissionTimes != &transmissionsTimesForManualShifting)
    transmissionsTimesForManualShifting.assign(transmissionTimes.begin(), transmissionTimes.end());
  if (&speedsByGear != &speedsByGearForManualShifting)
    speedsByGearForManualShifting.assign(speedsByGear.begin(), speedsByGear.end());
}

void CarBehaviourController::StartRace(float /*launchTime*/, const std::vector<float>& transmissionTimes,
                                       const std::vector<float>& speedsByGear) {
  if (transmissionTimes.empty() || speedsByGear.size() < transmissionTimes.size()) {
    gd::Log::Error("CarBehaviourController.StartRace: needs at least one gear and a speed for every gear (" +
                   std::to_string(transmissionTimes.size()) + " times, " + std::to_string(speedsByGear.size()) +
                   " speeds); the car stays where it is");
    return;
  }
  // Fire and forget: the task frame frees itself when the last gear's wait is over.
  (void)RunRace(Table(transmissionTimes.begin(), transmissionTimes.end()),
                Table(speedsByGear.begin(), speedsByGear.end()));
}

gd::Task<> CarBehaviourController::RunRace(Table transmissionTimes, Table speedsByGear) {
  co_await Launch(speedsByGear[0], transmissionTimes[0]);
  co_await SpeedUp(std::move(transmissionTimes), std::move(speedsByGear));
}

gd::Task<> CarBehaviourController::Launch(float targetSpeed, float launchTime) {
  co_await ChangeCurrentSpeedInTimeAsync(targetSpeed, launchTime);
}

gd::Task<> CarBehaviourController::SpeedUp(Table transmissionTimes, Table speedsByGear) {
  for (std::size_t i = 1; i < transmissionTimes.size(); ++i)
    co_await ChangeCurrentSpeedInTimeAsync(speedsByGear[i], transmissionTimes[i]);
}

// With 3 gears, successive upshifts use entries 0, 1 and 2 and leave the counter at 3, where a
// further call returns at once. A negative counter, possible through SetCurrentGear, is turned
// away before the cast to an unsigned index.
gd::Task<> CarBehaviourController::GearUp() {
  const int g = _currentGear;
  if (g < 0 || static_cast<std::size_t>(g) >= transmissionsTimesForManualShifting.size()) co_return;
  if (static_cast<std::size_t>(g) >= speedsByGearForManualShifting.size()) {
    gd::Log::Error("CarBehaviourController.GearUp: no target speed for gear " + std::to_string(g) +
                   "; give StartRaceManual a speed for every gear");
    co_return;
  }
  co_await ChangeCurrentSpeedInTimeAsync(speedsByGearForManualShifting[g], transmissionsTimesForManualShifting[g]);
  // Raised only after the wait, so during the glide CurrentGear() still names the gear being
  // engaged.
  _currentGear += 1;
}

gd::Task<> CarBehaviourController::GearDown() {
  const int g = _currentGear;
  if (g < 1) co_return;
  // After the last upshift the counter equals the number of gears, one past the tables' last entry.
  if (static_cast<std::size_t>(g) >= transmissionsTimesForManualShifting.size() ||
      static_cast<std::size_t>(g) >= speedsByGearForManualShifting.size()) {
    gd::Log::Error("CarBehaviourController.GearDown: gear " + std::to_string(g) +
                   " has no entry in the manual tables; nothing changes");
    co_return;
  }
  co_await ChangeCurrentSpeedInTimeAsync(speedsByGearForManualShifting[g],
                                         transmissionsTimesForManualShifting[g] * 0.5f);
  _currentGear -= 1;
}

// Must be called before the shift it belongs to, while the counter still points at that gear. It
// changes no state; the result goes only to the listeners of the hook.
void CarBehaviourController::ModifyEngineSound() {
  const int g = _currentGear;
  const std::vector<float>& s = speedsByGearForManualShifting;
  const std::vector<float>& times = transmissionsTimesForManualShifting;
  if (g < 0 || static_cast<std::size_t>(g) >= s.size() || static_cast<std::size_t>(g) >= times.size()) {
    gd::Log::Error("CarBehaviourController.ModifyEngineSound: gear " + std::to_string(g) +
                   " has no entry in the manual tables; the engine pitch is left as it is");
    return;
  }
  // A car whose top gear has no speed (power 0) keeps the idle pitch instead of dividing by zero.
  const float top = s.back();
  // The pitch ends between 1 and 3 for speeds from 0 up to the last gear's. A gear speed of 40
  // against a last one of 80 gives to = 2 and from = 1.9; the last gear itself gives 3 and 2.35.
  const float to = 1.0f + 2.0f * (top != 0.0f ? s[g] / top : 0.0f);
  const float from = 1.0f + 0.45f * to;
  const int n = static_cast<int>(times.size());
  // The last gear but one gets a fixed 2 seconds in place of its table time: with 5 gears that is
  // gear 3. With a single gear n - 2 is -1, which g cannot be here.
  const float duration = g == n - 2 ? 2.0f : times[g];
  OnChangeEngineSoundPitch.Invoke(from, to, duration);
}

void CarBehaviourController::SlowDown(float duration) { ChangeCurrentSpeedInTime(0, duration); }

void CarBehaviourController::ApplyNitrous(Nitrous nitrous) {
  gd::Tween ramp = gd::CurrentTweens()
                       .FromTo([this](float v) { nitrousPower = v; }, nitrousPower, nitrous.factor, 0.5f)
                       .SetTarget(this);
  Timer::Instance().TimerWait(*this, nitrous.durationInSeconds, [this] { nitrousPower = 1; });
  // A burn shorter than its ramp ends on time too: the ramp stops with it, before it could write again.
  Timer::Instance().TimerWait(*this, nitrous.durationInSeconds, [ramp]() mutable { ramp.Kill(); });
}

float CarBehaviourController::GetCurrentShiftDuration() const {
  const int g = _currentGear;
  // Signed on purpose: with an empty table n - 1 is -1 and not a huge unsigned number, so gear 0
  // falls through to the error below.
  const int n = static_cast<int>(transmissionsTimesForManualShifting.size());
  if (g == n - 1) return 10.0f;
  if (g < 0 || g >= n) {
    gd::Log::Error("CarBehaviourController.GetCurrentShiftDuration: gear " + std::to_string(g) + " is outside the " +
                   std::to_string(n) + " gears of the manual table; returning 0");
    return 0.0f;
  }
  return transmissionsTimesForManualShifting[g];
}

void CarBehaviourController::MoveForward() {
  if (!_carTransform) return;
  const float d = currentSpeed * nitrousPower * gd::CurrentTime().deltaTime;
  _carTransform->SetPosition(_carTransform->position() + _carTransform->forward() * d);
}

void CarBehaviourController::ChangeCurrentSpeedInTime(float targetSpeed, float duration) {
  gd::CurrentTweens()
      .FromTo([this](float v) { currentSpeed = v; }, currentSpeed, targetSpeed, duration)
      .SetEase(gd::Ease::OutSine)
      .SetTarget(this);
}

gd::Task<> CarBehaviourController::ChangeCurrentSpeedInTimeAsync(float targetSpeed, float duration) {
  // Started before the duration is examined, so the speed change is requested even when there is
  // nothing to wait for.
  ChangeCurrentSpeedInTime(targetSpeed, duration);
  // Whole milliseconds; under one (or a duration that is not a number) there is nothing to wait for, and the
  // caller goes on at once. The bound keeps the conversion defined for absurd durations.
  const float product = duration * 1000.0f;
  if (!(product >= 1.0f)) co_return;
  // The fraction of a millisecond is cut off: 1.2345 s becomes 1234 ms, a wait of 1.234 s.
  // Durations of a billion seconds or more all wait exactly that long.
  const long long milliseconds = product < 1e12f ? static_cast<long long>(product) : 1000000000000LL;
  co_await gd::Delay{static_cast<float>(static_cast<double>(milliseconds) / 1000.0)};
}

}  // namespace game
