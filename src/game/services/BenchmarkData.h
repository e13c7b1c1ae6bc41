// One frame-rate measurement, also the payload of its analytics report.
#pragma once

#include <algorithm>
#include <string>

namespace game {

struct BenchmarkData {
  float averageFPS = 0;  // the latest smoothed frame rate
  float maxFPS = 0;      // the highest smoothed frame rate seen
  float minFPS = 999;    // the lowest smoothed frame rate seen
  float durationInMS = 0;

  void SetFPSData(float currentAvgFPS) {
    averageFPS = currentAvgFPS;
    maxFPS = std::max(maxFPS, currentAvgFPS);
    minFPS = std::min(minFPS, currentAvgFPS);
  }

  // {"averageFPS":..,"maxFPS":..,"minFPS":..,"durationInMS":..}: members in that order, JSON numbers written in
  // their shortest form (60, 59.9).
  std::string ToJson() const;
};

// A float in its shortest round-trip decimal form ("60", "59.9", "1e+30").
std::string FormatFloat(float value);

}  // namespace game
