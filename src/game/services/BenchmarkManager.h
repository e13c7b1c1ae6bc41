// The frame-rate benchmark of a device's first start. Measure() (called by the level generator while the first
// level is prepared behind the loading screen) smooths the unscaled frame duration for `benchmarkDuration` seconds,
// then picks the richest render quality whose frame-rate threshold the average reaches, applies it, stores the
// choice in the player record (saved), logs the result and reports it to analytics.
//
// The smoothing is an exponential moving average with weight 0.03 for the newest frame, starting from 0 and never
// reset: the first frames report rates far above the real one (maxFPS keeps that), the average settles after a few
// hundred frames. A frame costs a few arithmetic operations and no allocation.
#pragma once

#include <array>

#include "game/services/BenchmarkData.h"
#include "platform/scene/Component.h"

namespace game {

class BenchmarkManager : public gd::Component {
 public:
  // Lowest average frame rate for render quality index 0..4.
  static constexpr std::array<int, 5> kFpsThresholds{14, 22, 29, 42, 58};

  // Starts a measurement with a fresh record. A call while one runs starts over with a fresh record; the
  // earlier deferred completion still ends the measurement at its time.
  void Measure();

  void Update() override;

  // The index chosen for `averageFps`: the highest whose threshold is at most the average; `fallback` when none is.
  static int ChooseQualityIndex(float averageFps, int fallback = 0);

  float benchmarkDuration = 5;  // seconds of measuring, set in the scene
  int measureCalls = 0;         // how often Measure was called

  bool benchmarking() const { return _benchmarking; }
  float measuredAverageFPS() const { return _measuredAverageFPS; }
  int finalRenderPipelineSettingsIndex() const { return _finalRenderPipelineSettingsIndex; }
  const BenchmarkData& benchmarkData() const { return _benchmarkData; }

 private:
  void MeasureAvgFPS();
  void StartBenchmark();
  void OnBenchmarkComplete();
  void FindGraphicSettingsBasedBenchmark();
  void SetGraphicQuality();

  std::array<int, 5> _fpsThresholds = kFpsThresholds;
  bool _benchmarking = false;
  float _avg = 0;  // smoothed frame duration, seconds
  float _measuredAverageFPS = 0;
  int _finalRenderPipelineSettingsIndex = 0;
  BenchmarkData _benchmarkData;
};

}  // namespace game
