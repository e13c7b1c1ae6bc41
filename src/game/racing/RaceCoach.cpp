#include "game/racing/RaceCoach.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <numbers>

namespace game {

namespace {

constexpr float kStep = 0.002f;      // seconds; fine enough that two ways of shifting compare to the millisecond
constexpr float kGiveUpAt = 300.0f;  // a car that has not arrived by then never will
constexpr float kNitrousRamp = 0.5f;
constexpr float kPerfect = 0.05f;  // below this the shifts count as on time

float NitrousAt(const NitrousUse& n, float t) {
  if (!n.used || t < n.at || t >= n.at + n.duration) return 1.0f;
  const float u = std::min((t - n.at) / kNitrousRamp, 1.0f);
  return 1.0f + (n.factor - 1.0f) * (1.0f - (1.0f - u) * (1.0f - u));  // out-quad, the tweens' default ease
}

}  // namespace

float CoachRun::Glide::end() const { return start + std::max(duration, 0.0f); }

float CoachRun::Glide::At(float t) const {
  if (!(duration > 0) || t >= end()) return to;
  const float u = (t - start) / duration;
  return from + (to - from) * std::sin(u * std::numbers::pi_v<float> * 0.5f);  // out-sine
}

// The speed the tweens leave: the latest-started glide still running writes last; once none runs, the value of
// the one that ended last. Glides are made in step order (their starts never go down), so the search goes from the
// newest and stops at the first one running, which is the latest started (the later one of equal starts): a step
// in the middle of a glide looks at one or two.
float CoachRun::SpeedAt(float t) const {
  const Glide* ended = nullptr;
  for (auto g = _glides.rbegin(); g != _glides.rend(); ++g) {
    if (g->start > t) continue;
    if (t < g->end()) return g->At(t);
    if (!ended || g->end() > ended->end()) ended = &*g;  // of equal ends, the later made
  }
  return ended ? ended->to : 0.0f;
}

CoachRun::CoachRun(const GearTables& car, float onTimeFrom, float distance) { Reset(car, onTimeFrom, distance); }

void CoachRun::Clear() {
  std::vector<float> speeds = std::move(_car.speeds), times = std::move(_car.times);
  std::vector<Glide> glides = std::move(_glides);
  *this = CoachRun();
  speeds.clear();
  times.clear();
  glides.clear();
  _car.speeds = std::move(speeds);
  _car.times = std::move(times);
  _glides = std::move(glides);
}

void CoachRun::Reset(const GearTables& car, float onTimeFrom, float distance) {
  Clear();
  _started = true;
  _car.speeds.assign(car.speeds.begin(), car.speeds.end());
  _car.times.assign(car.times.begin(), car.times.end());
  _onTimeFrom = onTimeFrom;
  _distance = distance;
  _gears = static_cast<int>(std::min(car.speeds.size(), car.times.size()));
  _glides.reserve(static_cast<std::size_t>(_gears) * 2 + 8);  // the race's steps then make no allocation
  if (!(distance > 0)) _arrival = 0.0f;
}

void CoachRun::Reserve(std::size_t gears) {
  _car.speeds.reserve(gears);
  _car.times.reserve(gears);
  _glides.reserve(gears * 2 + 8);
}

void CoachRun::Shift(float t, bool up) {
  if (up ? _gear >= _gears : (_gear < 1 || _gear >= _gears)) return;  // the car refuses it
  const float duration = up ? _car.times[_gear] : _car.times[_gear] * 0.5f;
  _glides.push_back({t, SpeedAt(t), _car.speeds[_gear], duration});
  _busyUntil = t + ButtonsBackAfter(duration);
  _change = up ? 1 : -1;
}

bool CoachRun::Step(const std::vector<ShiftRequest>& requests, const NitrousUse& nitrous) {
  if (_arrival >= 0 || !_started) return true;
  if (_step >= static_cast<int>(kGiveUpAt / kStep)) {
    _arrival = std::numeric_limits<float>::infinity();
    return true;
  }
  const float t = static_cast<float>(_step++) * kStep;
  if (_busyUntil >= 0 && t >= _busyUntil) {
    _gear += _change;
    _busyUntil = -1;
  }
  // A press recorded a hair before the model's buttons were back waits for them, as the real buttons would.
  while (_busyUntil < 0 && _next < requests.size() && requests[_next].at < _onTimeFrom && requests[_next].at <= t)
    Shift(t, requests[_next++].up);
  if (_busyUntil < 0 && t >= _onTimeFrom) Shift(t, true);
  const float mid = t + kStep * 0.5f;
  const float dx = SpeedAt(mid) * NitrousAt(nitrous, mid) * kStep;
  if (_x + dx >= _distance) {
    _arrival = t + kStep * (dx > 0 ? (_distance - _x) / dx : 0.0f);
    return true;
  }
  _x += dx;
  return false;
}

void CoachRun::AdvanceTo(float until, const std::vector<ShiftRequest>& requests, const NitrousUse& nitrous) {
  while (static_cast<float>(_step) * kStep <= until && !Step(requests, nitrous)) {
  }
}

float CoachRun::Finish(const std::vector<ShiftRequest>& requests, const NitrousUse& nitrous) {
  if (!_started) return std::numeric_limits<float>::infinity();
  while (!Step(requests, nitrous)) {
  }
  return _arrival;
}

namespace {
// The models the end screen finishes, kept from one race to the next (main thread only).
CoachRun& Scratch(int i) {
  static CoachRun runs[2];
  return runs[i];
}
}  // namespace

void ReserveCoachRoom(std::size_t gears) {
  Scratch(0).Reserve(gears);
  Scratch(1).Reserve(gears);
}

float CoachRaceTime(const GearTables& car, const std::vector<ShiftRequest>& requests, float onTimeFrom,
                    const NitrousUse& nitrous, float distance) {
  CoachRun& run = Scratch(0);
  run.Reset(car, onTimeFrom, distance);
  return run.Finish(requests, nitrous);
}

float ButtonsBackAfter(float duration) {
  const float ms = duration * 1000.0f;
  return ms >= 1.0f ? std::floor(ms) / 1000.0f : 0.0f;
}

std::vector<float> OnTimeShifts(const GearTables& car) {
  const std::size_t gears = std::min(car.speeds.size(), car.times.size());
  std::vector<float> at;
  float t = 0;
  for (std::size_t g = 0; g < gears; ++g) {
    at.push_back(t);
    t += ButtonsBackAfter(car.times[g]);
  }
  return at;
}

CoachVerdict Coach(const GearTables& player, const std::vector<ShiftRequest>& requests, const NitrousUse& nitrous,
                   float distance, float opponentTime) {
  Scratch(0).Reset(player, std::numeric_limits<float>::infinity(), distance);
  Scratch(1).Reset(player, 0, distance);
  return Coach(Scratch(0), Scratch(1), requests, nitrous, opponentTime);
}

CoachVerdict Coach(const CoachRun& asDriven, const CoachRun& onTime, const std::vector<ShiftRequest>& requests,
                   const NitrousUse& nitrous, float opponentTime) {
  // Finished in copies (the caller's models stay where they are), made in kept room.
  CoachRun& driven = Scratch(0);
  CoachRun& timely = Scratch(1);
  if (&driven != &asDriven) driven = asDriven;
  if (&timely != &onTime) timely = onTime;
  CoachVerdict verdict;
  const float drivenTime = driven.Finish(requests, nitrous);
  verdict.onTimeTime = timely.Finish({}, nitrous);
  verdict.lateShiftCost = std::max(drivenTime - verdict.onTimeTime, 0.0f);
  verdict.onTimeWins = verdict.onTimeTime < opponentTime;
  return verdict;
}

const char* ShiftGrade(float lateBy) {
  if (lateBy < kPerfectShiftWithin) return "PERFECT";
  return lateBy < kGoodShiftWithin ? "GOOD" : "LATE";
}

std::string CoachLine(const CoachVerdict& verdict, bool won) {
  if (!std::isfinite(verdict.lateShiftCost)) return "Tap SHIFT NOW when the countdown ends: your car waits for you.";
  if (verdict.lateShiftCost < kPerfect)
    return won ? "Perfect shifts!" : "Perfect shifts. Buy more parts on the run for more power.";
  char cost[32];
  std::snprintf(cost, sizeof cost, "%.2f", static_cast<double>(verdict.lateShiftCost));
  const std::string head = std::string("Late shifts cost ") + cost + " s. ";
  if (won) return head + "Shift the moment the button turns green.";
  if (verdict.onTimeWins) return head + "Shifting on time would have won!";
  return head + "Even on time you lose: buy more parts.";
}

}  // namespace game
