// 200 endless tweens in steady state: transform moves, scale yoyos and float setters, plus a looping sequence.
// A frame's tween update should allocate nothing (allocs_per_frame).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/core/Memory.h"
#include "platform/tween/TransformTweens.h"

namespace {

// Keeps a fixed load of endless tweens alive and times the tween manager's Update alone, without
// the rest of the engine's frame. The constructor starts them all; the benchmark then runs whole
// ticks to warm up before it measures. The float setters hold references into the vector, so it
// must not be resized while they run.
struct Tweens200 {
  gd::Engine engine;
  std::vector<float> values = std::vector<float>(100, 0.0f);

  Tweens200() {
    for (int i = 0; i < 100; ++i) {
      gd::Transform& t = engine.scene().CreateObject("O" + std::to_string(i))->transform();
      if (i % 2 == 0)
        gd::Tweens::Move(t, {1, 2, 3}, 0.5f + i * 0.01f).SetLoops(-1, gd::LoopType::Yoyo);
      else
        gd::Tweens::Scale(t, 1.05f, 1).SetEase(gd::Ease::InOutSine).SetLoops(-1, gd::LoopType::Yoyo);
    }
    // Stops at 99 because the last float belongs to the sequence below.
    for (int i = 0; i < 99; ++i) {
      float& v = values[i];
      engine.tweens().FromTo([&v](float x) { v = x; }, 0, 1, 0.3f).SetLoops(-1).OnUpdate([&v] { v += 0; });
    }
    float& last = values[99];
    engine.tweens()
        .NewSequence()
        .Append(engine.tweens().FromTo([&last](float x) { last = x; }, 0, 1, 0.2f))
        .AppendCallback([&last] { last = 0; })
        .SetLoops(-1, gd::LoopType::Yoyo);
  }
};

void BM_TweenFrame200(benchmark::State& state) {
  Tweens200 s;
  // One second of frames: the 0.3 s setters get through three loops, so restarts are also warmed
  // up.
  for (int i = 0; i < 60; ++i) s.engine.Tick(1.0f / 60);
  std::uint64_t allocs = 0, frames = 0;
  for (auto _ : state) {
    std::uint64_t before = gd::memory::AllocationCount();
    // Called directly, so scene and physics work stays out of both the time and the allocation
    // count.
    s.engine.tweens().Update(1.0f / 60, 1.0f / 60);
    allocs += gd::memory::AllocationCount() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
  state.counters["tweens"] = static_cast<double>(s.engine.tweens().ActiveCount());
}
BENCHMARK(BM_TweenFrame200);

}  // namespace
