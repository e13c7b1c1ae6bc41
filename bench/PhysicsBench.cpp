// The trigger pass on a level-sized scene: 500 active colliders along the track, a third of them triggers, all
// drifting forward a little each step. Steady-state steps should allocate nothing (allocs_per_step).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/core/Memory.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace {

struct Scene500 {
  gd::Engine engine;
  std::vector<gd::GameObject*> objects;

  Scene500() {
    gd::Random::InitState(7);
    for (int i = 0; i < 500; ++i) {
      gd::GameObject* go = engine.scene().CreateObject("O" + std::to_string(i));
      go->transform().SetPosition({gd::Random::Range(-3.0f, 3.0f), 0, i * 0.8f});
      auto* c = go->AddComponent<gd::BoxCollider>();
      c->SetTrigger(i % 3 == 0);
      if (i % 5 == 0) {
        auto* b = go->AddComponent<gd::Rigidbody>();
        b->useGravity = false;
        b->velocity = {0, 0, 2};
      }
      objects.push_back(go);
    }
  }
};

void BM_PhysicsStep500(benchmark::State& state) {
  Scene500 s;
  for (int i = 0; i < 50; ++i) s.engine.physics().Step(0.02f);  // reach steady state: vectors at their size
  std::uint64_t allocs = 0;
  std::uint64_t steps = 0;
  for (auto _ : state) {
    std::uint64_t before = gd::memory::AllocationCount();
    s.engine.physics().Step(0.02f);
    allocs += gd::memory::AllocationCount() - before;
    ++steps;
  }
  state.counters["allocs_per_step"] = steps ? static_cast<double>(allocs) / static_cast<double>(steps) : 0;
  state.counters["overlaps"] = static_cast<double>(s.engine.physics().OverlapCount());
}
BENCHMARK(BM_PhysicsStep500);

void BM_Frame500Colliders(benchmark::State& state) {
  Scene500 s;
  for (int i = 0; i < 50; ++i) s.engine.Tick(0.02f);
  std::uint64_t allocs = 0;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    std::uint64_t before = gd::memory::AllocationCount();
    s.engine.Tick(0.02f);
    allocs += gd::memory::AllocationCount() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_Frame500Colliders);

}  // namespace
