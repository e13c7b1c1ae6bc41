/*
 * Turns frame durations into a choice of render quality. Measure clears the record and
 * StartBenchmark arms a timer; until it fires, each Update feeds one frame into the moving
 * average. OnBenchmarkComplete then picks an index from the latest average, applies it, stores it
 * in the player record and reports the figures. The _benchmarking flag links the two paths: it
 * gates the sampling and makes a second completion return early.
 */
#include "game/services/BenchmarkManager.h"

#include <string>

#include "game/base/Timer.h"
#include "game/services/AnalyticEventManager.h"
#include "game/state/GameConfig.h"
#include "game/state/PlayerData.h"
#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/render/RenderQuality.h"
#include "platform/time/Time.h"

namespace game {

void BenchmarkManager::Measure() {
  ++measureCalls;
  _benchmarkData = BenchmarkData{};
  StartBenchmark();
}

void BenchmarkManager::StartBenchmark() {
  gd::Log::Message("Benchmark Started");
  _benchmarking = true;
  // The planned length, not a measured one: 5 seconds are recorded as 5000.
  _benchmarkData.durationInMS = benchmarkDuration * 1000;
  Timer::Instance().TimerWait(*this, benchmarkDuration, [this] { OnBenchmarkComplete(); });
}

void BenchmarkManager::Update() {
  if (_benchmarking) MeasureAvgFPS();
}

void BenchmarkManager::MeasureAvgFPS() {
  const gd::Time& time = gd::CurrentTime();
  // The unscaled frame duration; at time scale 0 the game-time step says nothing, so take the unscaled one.
  float frame = time.timeScale > 0 ? time.deltaTime / time.timeScale : time.unscaledDeltaTime;
  // The negated test turns NaN away too, so past this line _avg is above 0 and can be divided by.
  if (!(frame > 0)) return;  // a frame of no duration has no rate
  // Durations are averaged and then inverted, not the rates themselves. From _avg 0, a frame of
  // 0.02 s gives 0.0006, a rate of about 1667.
  _avg += (frame - _avg) * 0.03f;
  _measuredAverageFPS = 1 / _avg;
  _benchmarkData.SetFPSData(1 / _avg);
}

int BenchmarkManager::ChooseQualityIndex(float averageFps, int fallback) {
  // Thresholds ascend, so scanning from the top makes the first hit the highest: 45 misses 58,
  // meets 42 and gives 3, while 10 meets none and gives the fallback.
  for (int i = static_cast<int>(kFpsThresholds.size()) - 1; i >= 0; --i)
    if (static_cast<float>(kFpsThresholds[static_cast<std::size_t>(i)]) <= averageFps) return i;
  return fallback;
}

void BenchmarkManager::OnBenchmarkComplete() {
  if (!_benchmarking) return;  // an earlier measurement's completion already ended this one
  _benchmarking = false;
  FindGraphicSettingsBasedBenchmark();
  SetGraphicQuality();

  PlayerData& player = PlayerData::Instance();
  player.isPerformanceMeasured = true;
  player.renderPipelineIndex = _finalRenderPipelineSettingsIndex;
  player.Save();

  gd::Log::Message("Benchmark Completed with Result\nAverage FPS: " + FormatFloat(_benchmarkData.averageFPS) +
                   "\nMax FPS: " + FormatFloat(_benchmarkData.maxFPS) +
                   "\nMin FPS: " + FormatFloat(_benchmarkData.minFPS) +
                   "\n Duration(ms): " + FormatFloat(_benchmarkData.durationInMS) + "\n");
  AnalyticEventManager::Instance().SendBenchmarkData(_benchmarkData);
}

void BenchmarkManager::FindGraphicSettingsBasedBenchmark() {
  // Without a match the index keeps its earlier value, which is 0 unless a former measurement set
  // it.
  for (int i = static_cast<int>(_fpsThresholds.size()) - 1; i >= 0; --i) {
    if (static_cast<float>(_fpsThresholds[static_cast<std::size_t>(i)]) <= _benchmarkData.averageFPS) {
      _finalRenderPipelineSettingsIndex = i;
      return;
    }
  }
}

void BenchmarkManager::SetGraphicQuality() {
  const std::vector<int>& assets = GameConfig::Instance().pipelineAssets;
  int index = _finalRenderPipelineSettingsIndex;
  if (index < 0 || index >= static_cast<int>(assets.size())) {
    gd::Log::Error("BenchmarkManager: the configuration's pipelineAssets has " + std::to_string(assets.size()) +
                   " entries, so the chosen index " + std::to_string(index) +
                   " has no render quality; give it five, cheapest first. The render quality stays as it is");
    return;
  }
  gd::RenderQuality& quality = gd::RenderQuality::Instance();
  // The entry found at the index is the quality level, not the index itself.
  quality.SetQualityLevel(assets[static_cast<std::size_t>(index)]);
  gd::Log::Message("Render Pipeline Asset Configured as: " + quality.current().name);
}

}  // namespace game
