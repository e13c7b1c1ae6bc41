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

struct Glide {
  float start = 0, from = 0, to = 0, duration = 0;
  float end() const { return start + std::max(duration, 0.0f); }
  float At(float t) const {
    if (!(duration > 0) || t >= end()) return to;
    const float u = (t - start) / duration;
    return from + (to - from) * std::sin(u * std::numbers::pi_v<float> * 0.5f);  // out-sine
  }
};

// The speed the tweens leave: the latest-started glide still running writes last; once none runs, the value of
// the one that ended last.
float SpeedAt(const std::vector<Glide>& glides, float t) {
  const Glide* running = nullptr;
  const Glide* ended = nullptr;
  for (const Glide& g : glides) {
    if (g.start > t) continue;
    if (t < g.end()) {
      if (!running || g.start >= running->start) running = &g;
    } else if (!ended || g.end() >= ended->end()) {
      ended = &g;
    }
  }
  if (running) return running->At(t);
  return ended ? ended->to : 0.0f;
}

float NitrousAt(const NitrousUse& n, float t) {
  if (!n.used || t < n.at || t >= n.at + n.duration) return 1.0f;
  const float u = std::min((t - n.at) / kNitrousRamp, 1.0f);
  return 1.0f + (n.factor - 1.0f) * (1.0f - (1.0f - u) * (1.0f - u));  // out-quad, the tweens' default ease
}

}  // namespace

float CoachRaceTime(const GearTables& car, const std::vector<ShiftRequest>& requests, float onTimeFrom,
                    const NitrousUse& nitrous, float distance) {
  const int gears = static_cast<int>(std::min(car.speeds.size(), car.times.size()));
  if (!(distance > 0)) return 0.0f;
  std::vector<Glide> glides;
  int gear = 0;          // the gear the next upshift engages
  float busyUntil = -1;  // a shift is under way until then
  int change = 0;        // what the shift under way does to the gear counter when it ends
  std::size_t next = 0;  // the next press to take
  float x = 0;

  auto shift = [&](float t, bool up) {
    if (up ? gear >= gears : (gear < 1 || gear >= gears)) return;  // the car refuses it
    const float duration = up ? car.times[gear] : car.times[gear] * 0.5f;
    glides.push_back({t, SpeedAt(glides, t), car.speeds[gear], duration});
    busyUntil = t + ButtonsBackAfter(duration);
    change = up ? 1 : -1;
  };

  const int steps = static_cast<int>(kGiveUpAt / kStep);
  for (int i = 0; i < steps; ++i) {
    const float t = static_cast<float>(i) * kStep;
    if (busyUntil >= 0 && t >= busyUntil) {
      gear += change;
      busyUntil = -1;
    }
    // A press recorded a hair before the model's buttons were back waits for them, as the real buttons would.
    while (busyUntil < 0 && next < requests.size() && requests[next].at < onTimeFrom && requests[next].at <= t)
      shift(t, requests[next++].up);
    if (busyUntil < 0 && t >= onTimeFrom) shift(t, true);
    const float mid = t + kStep * 0.5f;
    const float dx = SpeedAt(glides, mid) * NitrousAt(nitrous, mid) * kStep;
    if (x + dx >= distance) return t + kStep * (dx > 0 ? (distance - x) / dx : 0.0f);
    x += dx;
  }
  return std::numeric_limits<float>::infinity();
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
  CoachVerdict verdict;
  const float asDriven = CoachRaceTime(player, requests, std::numeric_limits<float>::infinity(), nitrous, distance);
  verdict.onTimeTime = CoachRaceTime(player, {}, 0, nitrous, distance);
  verdict.lateShiftCost = std::max(asDriven - verdict.onTimeTime, 0.0f);
  verdict.onTimeWins = verdict.onTimeTime < opponentTime;
  return verdict;
}

std::string CoachLine(const CoachVerdict& verdict, bool won) {
  if (!std::isfinite(verdict.lateShiftCost)) return "Tap SHIFT NOW when the lights go: your car waits for you.";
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
