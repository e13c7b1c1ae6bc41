// The whole game headless, played by the bot, measured frame by frame; prints one table against the goals.
//   gd_bench_game [levels]   (default 5)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/GameBoot.h"
#include "game/core/CharacterEventManager.h"
#include "game/core/PlayerCharacter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Series {
  std::vector<double> micros;
  std::vector<std::uint64_t> allocations;
  double Mean() const {
    double sum = 0;
    for (double v : micros) sum += v;
    return micros.empty() ? 0 : sum / static_cast<double>(micros.size());
  }
  double MedianAllocations() const {
    if (allocations.empty()) return 0;
    std::vector<std::uint64_t> sorted = allocations;
    std::sort(sorted.begin(), sorted.end());
    return static_cast<double>(sorted[sorted.size() / 2]);
  }
};

void Row(const char* what, double value, const char* unit, const char* goal, bool met) {
  std::printf("| %-38s | %12.2f %-5s | %-14s | %-6s |\n", what, value, unit, goal, met ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  const int levels = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  gd::Log::SetPrintLevel(gd::LogLevel::Silent);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "gd-bench-game";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "prefs.json")
      << nlohmann::json{{"player_data", R"({"tutorialCompleted":true,"isPerformanceMeasured":true})"}}.dump();

  app::BootOptions options;
  options.assetsDir = GD_SOURCE_DIR "/assets";
  options.dataDir = dir.string();
  app::GameBoot boot(options);
  if (!boot.Boot()) return 1;
  gd::Engine& engine = boot.engine();
  app::Bot bot(engine, {});
  constexpr float kFrame = 1.0f / 60.0f;

  Series run, race, generation;
  int played = 0;
  bool generated = false;
  // A level's wall time is what its frames cost, the bot's part included: the seconds spent by the bench's own
  // bookkeeping between frames are left out.
  double levelStartGame = -1, levelWall = 0, levelGame = 0, wallInLevel = 0;
  game::CharacterEventManager* events = nullptr;
  while (played < levels && engine.time().unscaledTime < 600.0 * levels) {
    generated = false;
    const auto frameStart = Clock::now();
    bot.BeforeFrame();
    const std::uint64_t allocationsBefore = gd::memory::AllocationCount();
    const auto start = Clock::now();
    engine.Tick(kFrame);
    const auto end = Clock::now();
    const double micros = std::chrono::duration<double, std::micro>(end - start).count();
    const std::uint64_t allocations = gd::memory::AllocationCount() - allocationsBefore;
    wallInLevel += std::chrono::duration<double>(end - frameStart).count();
    if (!events) {
      auto* character = engine.scene().FindObjectOfType<game::PlayerCharacter>(true);
      if (character && character->GetEventManager()) {
        events = character->GetEventManager();
        events->SubscribeEvent(game::CharacterEventType::ON_LEVEL_GENERATED, [&] { generated = true; });
        // Ends inside the frame that finishes the level: that frame counts toward the next level.
        auto levelEnd = [&] {
          ++played;
          levelWall += wallInLevel;
          wallInLevel = 0;
          levelGame += engine.time().unscaledTime - levelStartGame;
          levelStartGame = engine.time().unscaledTime;
        };
        events->SubscribeEvent(game::CharacterEventType::ON_FINISH, levelEnd);
        events->SubscribeEvent(game::CharacterEventType::ON_RESTART, levelEnd);
        levelStartGame = engine.time().unscaledTime;
        wallInLevel = 0;
      }
      continue;
    }
    // The frame that generated a level counts as generation; the others by what the bot saw on screen.
    Series* series = nullptr;
    if (generated)
      series = &generation;
    else if (bot.phase() == app::Bot::Phase::Race)
      series = &race;
    else if (bot.phase() == app::Bot::Phase::Track)
      series = &run;
    if (!series) continue;
    series->micros.push_back(micros);
    series->allocations.push_back(allocations);
  }

  const double levelSeconds = played > 0 ? levelWall / played : 0;
  const double realTime = levelWall > 0 ? levelGame / levelWall : 0;
  std::printf("\nWhole game, headless, played by the bot: %d levels (%s build)\n\n", played,
#ifdef NDEBUG
              "release"
#else
              "debug"
#endif
  );
  std::printf("| %-38s | %18s | %-14s | %-6s |\n", "measure", "value", "goal", "");
  std::printf("|%s|%s|%s|%s|\n", std::string(40, '-').c_str(), std::string(20, '-').c_str(),
              std::string(16, '-').c_str(), std::string(8, '-').c_str());
  Row("engine frame in the run", run.Mean(), "us", "< 100 us", run.Mean() < 100);
  Row("engine frame in the race", race.Mean(), "us", "< 100 us", race.Mean() < 100);
  Row("frame that generates a level", generation.Mean() / 1000, "ms", "< 1 ms", generation.Mean() < 1000);
  Row("whole level, headless wall time", levelSeconds * 1000, "ms", "-", true);
  Row("level speed, multiples of real time", realTime, "x", ">= 1000x", realTime >= 1000);
  const double steady = std::max(run.MedianAllocations(), race.MedianAllocations());
  Row("heap allocations per steady frame", steady, "", "0", steady == 0);
  std::printf(
      "\n(the generation row times the whole frame in which a level is generated, generation included;\n"
      " steady frames are the run's and the race's, the median of each, the larger shown)\n");
  std::filesystem::remove_all(dir);
  return 0;
}
