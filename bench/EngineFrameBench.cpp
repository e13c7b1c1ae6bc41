#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"

static void BM_EmptyFrame(benchmark::State& state) {
  gd::Engine engine;
  for (auto _ : state) engine.Tick(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyFrame);
