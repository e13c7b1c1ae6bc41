// The trigger pass on a level-sized scene: 500 active colliders along the track, a third of them triggers, all
// drifting forward a little each step; then a track at the content's limits, where thousands of pick-ups rest and
// only the runner and a few cars move, whose step should cost what moves, not what rests. Steady-state steps
// should allocate nothing (allocs_per_step).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/Memory.h"
#include "platform/core/Random.h"
#include "platform/engine/Engine.h"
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

// Rows of five pick-ups a unit and a half apart (a trigger each) along the track, a long solid box under each stretch,
// and a runner and three cars driving through them at race speed.
struct Track {
  gd::Engine engine;
  std::vector<gd::GameObject*> movers;
  float length = 0;

  explicit Track(int pickUps) {
    for (int i = 0; i < pickUps; ++i) {
      gd::GameObject* go = engine.scene().CreateObject("Pick-up");
      go->transform().SetPosition({static_cast<float>(i % 5) - 2.0f, 0.5f, static_cast<float>(i / 5) * 1.5f});
      auto* c = go->AddComponent<gd::BoxCollider>();
      c->SetSize({0.9f, 0.9f, 0.9f});
      c->SetTrigger(true);
    }
    length = static_cast<float>(pickUps / 5) * 1.5f;
    for (float z = 0; z < length; z += 40) {
      gd::GameObject* go = engine.scene().CreateObject("Platform");
      go->transform().SetPosition({0, -0.5f, z + 20});
      go->AddComponent<gd::BoxCollider>()->SetSize({6, 1, 40});
    }
    for (int i = 0; i < 4; ++i) {
      gd::GameObject* go = engine.scene().CreateObject(i == 0 ? "Runner" : "Car");
      go->transform().SetPosition({static_cast<float>(i) - 1.5f, 0.5f, 0});
      go->AddComponent<gd::BoxCollider>()->SetSize({0.8f, 1.8f, 0.8f});
      auto* b = go->AddComponent<gd::Rigidbody>();
      b->useGravity = false;
      b->velocity = {0, 0, 10.0f + static_cast<float>(i)};
      movers.push_back(go);
    }
  }
  // Laps: back to the start past the far end, so the track never runs out.
  void Step() {
    for (gd::GameObject* go : movers)
      if (gd::Vector3 p = go->transform().position(); p.z > length) go->transform().SetPosition({p.x, p.y, 0});
    engine.physics().Step(0.02f);
  }
};

void BM_PhysicsStepTrack(benchmark::State& state) {
  Track t(static_cast<int>(state.range(0)));
  for (int i = 0; i < 50; ++i) t.Step();
  std::uint64_t allocs = 0;
  std::uint64_t steps = 0;
  for (auto _ : state) {
    std::uint64_t before = gd::memory::AllocationCount();
    t.Step();
    allocs += gd::memory::AllocationCount() - before;
    ++steps;
  }
  state.counters["allocs_per_step"] = steps ? static_cast<double>(allocs) / static_cast<double>(steps) : 0;
  state.counters["overlaps"] = static_cast<double>(t.engine.physics().OverlapCount());
}
BENCHMARK(BM_PhysicsStepTrack)->Arg(4000)->Arg(20000);

// A level's pick-ups handed back to their pool and out again: each collider leaves and joins physics once.
void BM_PhysicsLeaveAndJoin(benchmark::State& state) {
  gd::Engine engine;
  gd::GameObject* root = engine.scene().CreateObject("Level");
  std::vector<gd::GameObject*> pickUps;
  for (int i = 0; i < 20000; ++i) {
    gd::GameObject* row = i % 5 == 0 ? engine.scene().CreateObject("Row", &root->transform()) : pickUps.back();
    if (i % 5 != 0) row = pickUps.back()->transform().parent()->gameObject();
    gd::GameObject* go = engine.scene().CreateObject("Pick-up", &row->transform());
    go->transform().SetPosition({static_cast<float>(i % 5) - 2.0f, 0.5f, static_cast<float>(i / 5) * 1.5f});
    go->AddComponent<gd::BoxCollider>();
    pickUps.push_back(go);
  }
  engine.physics().Step(0.02f);
  for (auto _ : state) {
    for (gd::GameObject* go : pickUps) go->SetActive(false);
    engine.physics().Step(0.02f);
    for (gd::GameObject* go : pickUps) go->SetActive(true);
    engine.physics().Step(0.02f);
  }
}
BENCHMARK(BM_PhysicsLeaveAndJoin)->Unit(benchmark::kMillisecond);

}  // namespace
