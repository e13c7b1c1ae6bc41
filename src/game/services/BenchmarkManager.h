// The frame-rate benchmark. Stand-in: Measure only counts, so the player record stays unmeasured; the measurement,
// the choice of render quality and its report come with the benchmark work.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class BenchmarkManager : public gd::Component {
 public:
  void Measure() { ++measureCalls; }

  float benchmarkDuration = 5;  // seconds of measuring
  int measureCalls = 0;
};

}  // namespace game
