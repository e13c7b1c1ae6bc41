// The whole game headless, played by the bot, measured frame by frame; prints one table per phase and one against
// the goals.
//   gd_bench_game [levels]   (default 15)
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <time.h>

#include "app/Bot.h"
#include "app/GameBoot.h"
#include "game/base/CharacterEventManager.h"
#include "game/core/PlayerCharacter.h"
#include "game/racing/CarSelector.h"
#include "game/state/LevelData.h"
#include "game/ui/ConstantMenuView.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"

namespace {

using Clock = std::chrono::steady_clock;

// The main thread's CPU time: a frame's wall time less what the machine gave to others (a busy shared machine
// preempts for whole scheduler ticks) and less waits on the disk.
double ThreadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// What happened inside a frame, as bits: the level events, then what the player did. The names say which event
// the slowest frame of a phase carried.
constexpr std::array kEventNames{"ON_DEATH",          "ON_RESTART", "ON_FINISH",    "ON_FINISH_SCREEN",
                                 "ON_START",          "ON_LEVEL_END", "ON_RACE",    "ON_LEVEL_GENERATED",
                                 "money change",      "key",        "car chosen",   "bot tap",
                                 "record saved"};
constexpr unsigned kMoney = 1u << 8, kKey = 1u << 9, kCarChosen = 1u << 10, kTap = 1u << 11, kSaved = 1u << 12;

// When the player record was last written (the bench looks between frames, outside the timed part).
std::filesystem::file_time_type SavedAt(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::last_write_time(file, error);
}
unsigned Bit(game::CharacterEventType type) { return 1u << static_cast<int>(type); }

std::string EventsText(unsigned events) {
  std::string text;
  for (std::size_t i = 0; i < kEventNames.size(); ++i)
    if (events & (1u << i)) text += (text.empty() ? "" : ", ") + std::string(kEventNames[i]);
  return text.empty() ? "none (a steady frame)" : text;
}

struct Frame {
  double micros;
  double cpuMicros;
  unsigned events;
  int level;
};

struct Series {
  const char* name;
  std::vector<Frame> frames;
  std::vector<std::uint64_t> allocations;

  double Percentile(double p) const {
    if (frames.empty()) return 0;
    std::vector<double> sorted;
    for (const Frame& f : frames) sorted.push_back(f.micros);
    std::sort(sorted.begin(), sorted.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
  }
  double Median() const { return Percentile(0.5); }
  double P99() const { return Percentile(0.99); }
  const Frame* Worst() const {
    auto it = std::max_element(frames.begin(), frames.end(),
                               [](const Frame& a, const Frame& b) { return a.micros < b.micros; });
    return it == frames.end() ? nullptr : &*it;
  }
  const Frame* WorstCpu() const {
    auto it = std::max_element(frames.begin(), frames.end(),
                               [](const Frame& a, const Frame& b) { return a.cpuMicros < b.cpuMicros; });
    return it == frames.end() ? nullptr : &*it;
  }
  double Mean() const {
    double sum = 0;
    for (const Frame& f : frames) sum += f.micros;
    return frames.empty() ? 0 : sum / static_cast<double>(frames.size());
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
  const int levels = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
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

  Series run{"run", {}, {}}, race{"race", {}, {}}, generation{"generation", {}, {}}, endScreen{"end screen", {}, {}};
  int played = 0;
  unsigned frameEvents = 0;
  bool onEndScreen = false;
  // A level's wall time is what its frames cost, the bot's part included: the seconds spent by the bench's own
  // bookkeeping between frames are left out.
  double levelStartGame = -1, levelWall = 0, levelGame = 0, wallInLevel = 0;
  game::CharacterEventManager* events = nullptr;
  game::LevelData::OnMoneyChanged.Add([&] { frameEvents |= kMoney; });
  game::ConstantMenuView::OnKeyCollected.Add([&] { frameEvents |= kKey; });
  game::CarSelector::OnCarSelected.Add([&] { frameEvents |= kCarChosen; });
  const std::filesystem::path prefs = dir / "prefs.json";
  while (played < levels && engine.time().unscaledTime < 600.0 * levels) {
    frameEvents = 0;
    const int tapsBefore = bot.taps();
    const auto savedBefore = SavedAt(prefs);
    const auto frameStart = Clock::now();
    bot.BeforeFrame();
    const std::uint64_t allocationsBefore = gd::memory::AllocationCount();
    const double cpuStart = ThreadCpuMicros();
    const auto start = Clock::now();
    engine.Tick(kFrame);
    const auto end = Clock::now();
    const double cpuMicros = ThreadCpuMicros() - cpuStart;
    const double micros = std::chrono::duration<double, std::micro>(end - start).count();
    const std::uint64_t allocations = gd::memory::AllocationCount() - allocationsBefore;
    wallInLevel += std::chrono::duration<double>(end - frameStart).count();
    if (bot.taps() != tapsBefore) frameEvents |= kTap;
    if (SavedAt(prefs) != savedBefore) frameEvents |= kSaved;
    if (!events) {
      auto* character = engine.scene().FindObjectOfType<game::PlayerCharacter>(true);
      if (character && character->GetEventManager()) {
        events = character->GetEventManager();
        for (std::size_t i = 0; i < 8; ++i) {
          const auto type = static_cast<game::CharacterEventType>(i);
          events->SubscribeEvent(type, [&frameEvents, type] { frameEvents |= Bit(type); });
        }
        events->SubscribeEvent(game::CharacterEventType::ON_FINISH_SCREEN, [&] { onEndScreen = true; });
        // Ends inside the frame that finishes the level: that frame counts toward the next level.
        auto levelEnd = [&] {
          ++played;
          onEndScreen = false;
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
    // The frame that generated a level counts as generation; the frames from the one that raised the finish screen
    // to the claim as the end screen; the others by what the bot saw on screen.
    Series* series = nullptr;
    if (frameEvents & Bit(game::CharacterEventType::ON_LEVEL_GENERATED))
      series = &generation;
    else if (onEndScreen || (frameEvents & Bit(game::CharacterEventType::ON_FINISH_SCREEN)))
      series = &endScreen;
    else if (bot.phase() == app::Bot::Phase::Race)
      series = &race;
    else if (bot.phase() == app::Bot::Phase::Track)
      series = &run;
    if (!series) continue;
    series->frames.push_back({micros, cpuMicros, frameEvents, played + 1});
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
  std::printf("| %-10s | %7s | %9s | %9s | %11s | %-42s | %11s | %-30s |\n", "phase", "frames", "median", "p99",
              "worst", "what the worst frame did (level)", "worst, CPU", "what it did (level)");
  std::printf("|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(12, '-').c_str(), std::string(9, '-').c_str(),
              std::string(11, '-').c_str(), std::string(11, '-').c_str(), std::string(13, '-').c_str(),
              std::string(44, '-').c_str(), std::string(13, '-').c_str(), std::string(32, '-').c_str());
  double worstOfAll = 0;
  for (const Series* s : {&run, &race, &generation, &endScreen}) {
    const Frame* worst = s->Worst();
    const Frame* worstCpu = s->WorstCpu();
    auto what = [](const Frame* f) {
      return f ? EventsText(f->events) + " (" + std::to_string(f->level) + ")" : std::string("-");
    };
    std::printf("| %-10s | %7zu | %6.1f us | %6.1f us | %8.1f us | %-42s | %8.1f us | %-30s |\n", s->name,
                s->frames.size(), s->Median(), s->P99(), worst ? worst->micros : 0.0, what(worst).c_str(),
                worstCpu ? worstCpu->cpuMicros : 0.0, what(worstCpu).c_str());
    if (worst) worstOfAll = std::max(worstOfAll, worst->micros);
  }
  std::printf("\n| %-38s | %18s | %-14s | %-6s |\n", "measure", "value", "goal", "");
  std::printf("|%s|%s|%s|%s|\n", std::string(40, '-').c_str(), std::string(20, '-').c_str(),
              std::string(16, '-').c_str(), std::string(8, '-').c_str());
  Row("engine frame in the run", run.Mean(), "us", "< 100 us", run.Mean() < 100);
  Row("engine frame in the race", race.Mean(), "us", "< 100 us", race.Mean() < 100);
  Row("frame that generates a level", generation.Mean() / 1000, "ms", "< 1 ms", generation.Mean() < 1000);
  Row("slowest frame of the whole run", worstOfAll / 1000, "ms", "< 1 ms", worstOfAll < 1000);
  const double runSpread = run.Median() > 0 ? run.P99() / run.Median() : 0;
  const double raceSpread = race.Median() > 0 ? race.P99() / race.Median() : 0;
  Row("run: p99 / median", runSpread, "x", "<= 3x", runSpread <= 3);
  Row("race: p99 / median", raceSpread, "x", "<= 3x", raceSpread <= 3);
  Row("whole level, headless wall time", levelSeconds * 1000, "ms", "-", true);
  Row("level speed, multiples of real time", realTime, "x", ">= 1000x", realTime >= 1000);
  const double steady = std::max(run.MedianAllocations(), race.MedianAllocations());
  Row("heap allocations per steady frame", steady, "", "0", steady == 0);
  std::printf(
      "\n(the generation phase is the frame in which a level is generated, generation included; the end screen runs\n"
      " from the frame that raises it to the claim; \"worst, CPU\" is the phase's largest CPU time of the main thread\n"
      " in one frame, which leaves out preemption and disk waits; steady frames are the run's and the race's, the\n"
      " median of each, the larger shown)\n");
  std::filesystem::remove_all(dir);
  return 0;
}
