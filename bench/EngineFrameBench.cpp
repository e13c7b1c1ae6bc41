// The engine's cost per frame on a level-sized scene: 500 active objects with box colliders (a third of them
// triggers, some carried by rigid bodies) and 200 running tweens. Goals: under 100 us per frame in the release
// build (the Time column, in us) and no heap allocation in a steady-state frame (allocs_per_frame).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/core/Memory.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/TransformTweens.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_EmptyFrame(benchmark::State& state) {
  gd::Engine engine;
  for (auto _ : state) engine.Tick(kFrame);
}
BENCHMARK(BM_EmptyFrame);

void BM_EngineFrame(benchmark::State& state) {
  gd::Random::InitState(11);
  gd::Engine engine;
  std::vector<gd::GameObject*> objects;
  for (int i = 0; i < 500; ++i) {
    gd::GameObject* go = engine.scene().CreateObject("Object" + std::to_string(i));
    go->transform().SetPosition({gd::Random::Range(-3.0f, 3.0f), 0, i * 0.8f});
    go->AddComponent<gd::BoxCollider>()->SetTrigger(i % 3 == 0);
    if (i % 5 == 0) {
      auto* body = go->AddComponent<gd::Rigidbody>();
      body->useGravity = false;
      body->velocity = {0, 0, 2};
    }
    objects.push_back(go);
  }
  // Endless yoyo tweens, as the game's idle animations (pick-up bobbing, pulsing labels) are.
  for (int i = 0; i < 200; ++i) {
    gd::Transform& t = objects[static_cast<std::size_t>(i) * 2 + 1]->transform();
    if (i % 2 == 0)
      gd::Tweens::LocalMoveY(t, 0.5f, 0.7f + 0.01f * i).SetLoops(-1, gd::LoopType::Yoyo);
    else
      gd::Tweens::Scale(t, 1.2f, 0.5f + 0.01f * i).SetLoops(-1, gd::LoopType::Yoyo);
  }
  for (int i = 0; i < 120; ++i) engine.Tick(kFrame);  // reach steady state: every buffer at its size

  std::uint64_t allocs = 0;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    std::uint64_t before = gd::memory::AllocationCount();
    engine.Tick(kFrame);
    allocs += gd::memory::AllocationCount() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
  state.counters["tweens"] = static_cast<double>(engine.tweens().ActiveCount());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
