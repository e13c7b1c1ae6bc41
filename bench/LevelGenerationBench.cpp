// One whole level generation with warm pools, on the largest test level (25 platforms, 8 sections, 16 gates,
// 7 keys). Goal: well under 1 ms in a release build. Also reports the heap allocations of one generation.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "game/base/GameStatics.h"
#include "game/core/GameComponents.h"
#include "game/core/PlayerCharacter.h"
#include "game/level/AssetManager.h"
#include "game/level/LevelGenerator.h"
#include "game/level/LevelPoolManager.h"
#include "game/services/BenchmarkManager.h"
#include "game/state/PlayerData.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/storage/PreferencesStore.h"

// Wires a pool, a character, a benchmark component and a level generator together by hand in one
// engine, then times raising ON_RESTART on the character's event manager, so a generation is
// reached through the game's own event path. The game statics, current resources and current store
// are process-wide: they are set before the engine exists and reset once it is gone. The library
// may call this function several times while it settles on an iteration count, so each call must
// start from and leave a clean state.
static void BM_LevelGeneration(benchmark::State& state) {
  game::ResetStatics();
  gd::Log::SetPrintLevel(gd::LogLevel::Silent);
  game::RegisterGameComponents(gd::ComponentRegistry::Instance());
  // The two parent_path calls drop the file name and then bench, which leaves the source root the
  // fixtures lie under.
  std::filesystem::path source = std::filesystem::path(__FILE__).parent_path().parent_path();
  gd::Resources resources(source / "tests/game/level/fixtures/track");
  gd::Resources::SetCurrent(&resources);
  gd::PreferencesStore store;  // in memory
  gd::PreferencesStore::SetCurrent(&store);
  {
    // This inner block destroys the engine and its scene while the current resources and store are
    // still set.
    gd::Engine engine;
    game::AssetManager assets(resources);
    auto* pool = engine.scene().CreateObject("LevelPoolManager")->AddComponent<game::LevelPoolManager>();
    pool->OnInitialize(&assets);
    auto* character = engine.scene().CreateObject("Character")->AddComponent<game::PlayerCharacter>();
    auto* benchmarkManager = engine.scene().CreateObject("Benchmark")->AddComponent<game::BenchmarkManager>();
    auto* generator = engine.scene().CreateObject("LevelGenerator")->AddComponent<game::LevelGenerator>();
    generator->OnInitialize(pool, character, benchmarkManager);
    // Set before Init, so the warm-up and the timed restarts work from the same player record.
    game::PlayerData::Instance().levelIndex = 2;
    game::PlayerData::Instance().isPerformanceMeasured = true;
    game::PlayerData::Instance().tutorialCompleted = true;
    generator->Init();  // warms the pools

    std::uint64_t allocations = 0;
    std::int64_t generations = 0;
    for (auto _ : state) {
      // Read on both sides of the event alone, which keeps the allocations of the Tick below out
      // of the figure.
      std::uint64_t before = gd::memory::AllocationCount();
      character->GetEventManager()->InvokeEvent(game::CharacterEventType::ON_RESTART);
      allocations += gd::memory::AllocationCount() - before;
      // The count is raised first, so the ticks come after generations 64, 128 and so on, with the
      // clock stopped.
      if (++generations % 64 == 0) {
        state.PauseTiming();
        engine.Tick(2.5f);  // lets the loading bar's deferred calls run, so they do not pile up
        state.ResumeTiming();
      }
    }
    state.counters["allocations/generation"] = benchmark::Counter(
        static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(generations, 1)));
    state.counters["pooled objects"] =
        static_cast<double>(pool->PlatformCount() + pool->CollectibleCount() + pool->GateCount());
  }
  gd::Resources::SetCurrent(nullptr);
  gd::PreferencesStore::SetCurrent(nullptr);
  game::ResetStatics();
}
BENCHMARK(BM_LevelGeneration)->Unit(benchmark::kMicrosecond);
