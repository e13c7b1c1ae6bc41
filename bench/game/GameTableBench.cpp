// The whole game headless, played by the bot, measured frame by frame; prints one table per phase and one against
// the goals, then the scale table: the same level made longer and denser, up to the limits content may ask for.
//   gd_bench_game [levels] [--no-scale]  (default 15; 0 skips the whole-game table; --no-scale skips the scale one)
//   gd_bench_game --scale [runs]  only the scale table (default 5 runs of each size, medians shown)
//   gd_bench_game --scale-content DIR   writes the scale table's content folders into DIR (to profile one size
//                                       with --scale-one DIR/contentN) and lists them
//   gd_bench_game --slow [levels]  the run's and the race's frames above their p99 (CPU time), by what they did
//   GD_BENCH_COLLECT=taps|steady valgrind --tool=callgrind --collect-atstart=no gd_bench_game --slow [levels]
//                                 collects only the race's tap frames and the frames after them, or every tenth
//                                 race frame away from taps, after the first level (what a tap costs, by function);
//                                 GD_BENCH_COLLECT=frames:179,180 the race frames of those numbers in each level
//                                 (run-frames:N,M the run's); GD_BENCH_SLOW_US=1 also prints each slow frame with its CPU time
//   gd_bench_game --allocations [levels]  each run or race frame after the first level that allocates: its events
//                                 and where its allocations come from (call stacks, the most frequent first)
// Scratch files go to a folder of their own under TMPDIR, so runs side by side do not meet.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define GD_TOGGLE_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define GD_TOGGLE_COLLECT()
#endif

#include "app/Bot.h"
#include "app/GameBoot.h"
#include "game/base/CharacterEventManager.h"
#include "game/core/PlayerCharacter.h"
#include "game/level/LevelPoolManager.h"
#include "game/racing/CarSelector.h"
#include "game/state/LevelData.h"
#include "game/ui/ConstantMenuView.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"

namespace {

using Clock = std::chrono::steady_clock;

// The main thread's CPU time: a frame's wall time less what the machine gave to others (a busy shared machine
// preempts for whole scheduler ticks) and less waits on the disk.
double ThreadCpuMicros() {
  // The clock counts the calling thread only, and its readings mean something as differences. A
  // reading of 2 s and 500,000 ns gives 2,000,500 us.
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
// Bits 0 to 7 belong to the level events, so these start at 8. Each bit's position is also its
// index in kEventNames: kKey is bit 9 and entry 9 is "key". A new bit needs its name at the same
// place.
constexpr unsigned kMoney = 1u << 8, kKey = 1u << 9, kCarChosen = 1u << 10, kTap = 1u << 11, kSaved = 1u << 12;

// When the player record was last written (the bench looks between frames, outside the timed part).
std::filesystem::file_time_type SavedAt(const std::filesystem::path& file) {
  // The overload with an error code does not throw for a missing file but returns the smallest
  // file time, so a file that appears during a frame also reads as a change.
  std::error_code error;
  return std::filesystem::last_write_time(file, error);
}
// Works only while the enum's values match the first eight names in order.
unsigned Bit(game::CharacterEventType type) { return 1u << static_cast<int>(type); }

std::string EventsText(unsigned events) {
  std::string text;
  // Bits 1 and 7 together, for example, give "ON_RESTART, ON_LEVEL_GENERATED".
  for (std::size_t i = 0; i < kEventNames.size(); ++i)
    if (events & (1u << i)) text += (text.empty() ? "" : ", ") + std::string(kEventNames[i]);
  return text.empty() ? "none (a steady frame)" : text;
}

// One measured tick: its wall time, its CPU time, the event bits raised in it and the level it
// counts toward, starting from 1.
struct Frame {
  double micros;
  double cpuMicros;
  unsigned events;
  int level;
};

// The frames of one phase. The main loop adds to both vectors together, so the same index means
// the same frame.
struct Series {
  const char* name;
  std::vector<Frame> frames;
  std::vector<std::uint64_t> allocations;

  double Percentile(double p) const {
    // Must come first: size() - 1 would wrap around on an empty vector.
    if (frames.empty()) return 0;
    std::vector<double> sorted;
    for (const Frame& f : frames) sorted.push_back(f.micros);
    std::sort(sorted.begin(), sorted.end());
    // Rounds to the nearest rank. With 10 frames the median takes index 5 (0.5 * 9 + 0.5) and p99
    // index 9 (9.41 cut down), which is the slowest frame.
    const auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
  }
  double Median() const { return Percentile(0.5); }
  double P99() const { return Percentile(0.99); }
  // Points into frames, so it holds only until the next push_back; null when the phase had no
  // frames.
  const Frame* Worst() const {
    auto it = std::max_element(frames.begin(), frames.end(),
                               [](const Frame& a, const Frame& b) { return a.micros < b.micros; });
    return it == frames.end() ? nullptr : &*it;
  }
  // May pick another frame than Worst(): one that was preempted has a long wall time but little
  // CPU time.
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
    // With an even count this is the upper of the two middle values: 0, 0, 4, 6 gives 4.
    return static_cast<double>(sorted[sorted.size() / 2]);
  }
};

// The caller decides whether the goal is met; a missed one changes the table but not the exit
// code.
void Row(const char* what, double value, const char* unit, const char* goal, bool met) {
  std::printf("| %-38s | %12.2f %-5s | %-14s | %-6s |\n", what, value, unit, goal, met ? "met" : "MISSED");
}


// [SECTION] where frames allocate

// The call stacks of one frame's allocations, gathered by the allocation hook into fixed room (the hook runs inside
// operator new) and kept in full only for the frames that are reported.
struct StackRecorder {
  static constexpr int kDepth = 24, kStacks = 64, kSkip = 3;  // the hook, the counter's Allocate, operator new
  struct Stack {
    void* frames[kDepth];
    int depth;
    std::uint64_t count;
    std::size_t bytes;
  };
  Stack stacks[kStacks];
  int used = 0;
  std::uint64_t dropped = 0;  // allocations past the room, counted only
  bool on = false;

  void Record(std::size_t size) {
    if (!on) return;
    void* raw[kDepth + kSkip];
    const int n = backtrace(raw, kDepth + kSkip);
    const int depth = std::max(0, n - kSkip);
    for (int i = 0; i < used; ++i)
      if (stacks[i].depth == depth && std::equal(raw + kSkip, raw + n, stacks[i].frames)) {
        ++stacks[i].count;
        stacks[i].bytes += size;
        return;
      }
    if (used == kStacks) {
      ++dropped;
      return;
    }
    Stack& s = stacks[used++];
    std::copy(raw + kSkip, raw + n, s.frames);
    s.depth = depth;
    s.count = 1;
    s.bytes = size;
  }
};
StackRecorder g_recorder;
void RecordAllocation(std::size_t size) { g_recorder.Record(size); }

// One line per address: the function's name and where in the source, through addr2line for the program's own code.
std::string Describe(void* address) {
  static std::map<void*, std::string> known;
  if (auto it = known.find(address); it != known.end()) return it->second;
  std::string text;
  Dl_info info{};
  if (dladdr(address, &info) && info.dli_fname) {
    // A return address points after the call; one byte back names the calling line.
    const auto offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
    char command[512];
    std::snprintf(command, sizeof command, "addr2line -f -C -e '%s' 0x%zx 2>/dev/null", info.dli_fname,
                  static_cast<std::size_t>(offset));
    if (FILE* pipe = popen(command, "r")) {
      char function[4096] = {}, where[1024] = {};
      if (std::fgets(function, sizeof function, pipe) && std::fgets(where, sizeof where, pipe)) {
        function[std::strcspn(function, "\n")] = 0;
        where[std::strcspn(where, "\n")] = 0;
        std::string name = function;
        if (name.size() > 140) name = name.substr(0, 137) + "...";
        const std::string file = where;
        const auto src = file.rfind("/src/");
        text = name + "  " + (src == std::string::npos ? file : file.substr(src + 1));
      }
      pclose(pipe);
    }
    if (text.empty() || text[0] == '?') text = std::string(info.dli_sname ? info.dli_sname : "?") + " in " + info.dli_fname;
  }
  return known[address] = text;
}

// One recorded stack of one reported frame.
struct FrameStack {
  int frame;  // the reported frame's number
  std::vector<void*> stack;
  std::uint64_t allocations;
  std::size_t bytes;
  unsigned events;
  int level;
};

// A scratch folder of this run's own under TMPDIR (or /tmp); removed by the destructor.
struct Scratch {
  std::filesystem::path dir;
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/gd-bench-game-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::fprintf(stderr, "gd_bench_game: cannot make a scratch folder %s\n", pattern.c_str());
      std::exit(1);
    }
    dir = pattern;
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    std::error_code error;
    std::filesystem::remove_all(dir, error);
  }
};

// What one play of some levels measured, frame by frame and phase by phase.
struct Play {
  Series run{"run", {}, {}}, race{"race", {}, {}}, generation{"generation", {}, {}}, endScreen{"end screen", {}, {}};
  double worstClaimTap = 0;  // the end screen's slowest frame that carried a bot tap
  std::size_t pickUps = 0, platforms = 0, gates = 0;
  int played = 0;
  double levelWall = 0, levelGame = 0;
};

// Boots the game in `dataDir` (the player record says tutorial done, benchmark measured) and lets the bot play
// `levels` levels, sorting each frame into its phase.
// With `stacks`, every run or race frame after the first level that allocates is printed with its events, and its
// call stacks are summed into `stacks`.
Play PlayLevels(const std::string& assetsDir, const std::filesystem::path& dataDir, int levels,
                std::vector<FrameStack>* stacks = nullptr) {
  Play play;
  std::ofstream(dataDir / "prefs.json")
      << nlohmann::json{{"player_data", R"({"tutorialCompleted":true,"isPerformanceMeasured":true})"}}.dump();

  app::BootOptions options;
  options.assetsDir = assetsDir;
  options.dataDir = dataDir.string();
  app::GameBoot boot(options);
  if (!boot.Boot()) std::exit(1);
  gd::Engine& engine = boot.engine();
  app::Bot bot(engine, {});
  constexpr float kFrame = 1.0f / 60.0f;

  unsigned frameEvents = 0;
  bool onEndScreen = false;
  // A level's wall time is what its frames cost, the bot's part included: the seconds spent by the bench's own
  // bookkeeping between frames are left out.
  double levelStartGame = -1, wallInLevel = 0;
  game::CharacterEventManager* events = nullptr;
  game::LevelData::OnMoneyChanged.Add([&] { frameEvents |= kMoney; });
  game::ConstantMenuView::OnKeyCollected.Add([&] { frameEvents |= kKey; });
  game::CarSelector::OnCarSelected.Add([&] { frameEvents |= kCarChosen; });
  const std::filesystem::path prefs = dataDir / "prefs.json";
  const char* collectWhat = std::getenv("GD_BENCH_COLLECT");
  const std::string collect = collectWhat ? collectWhat : "";
  // "frames:N,M,..." names race frames by their number in each level's race (as --slow lists them).
  // "run-frames:N,M,..." the same in each level's run.
  std::vector<int> collectFrames;
  const bool collectRun = collect.rfind("run-frames:", 0) == 0;
  if (collect.rfind("frames:", 0) == 0 || collectRun) {
    for (const char* p = collect.c_str() + (collectRun ? 11 : 7); *p;) {
      char* end = nullptr;
      collectFrames.push_back(static_cast<int>(std::strtol(p, &end, 10)));
      p = *end ? end + 1 : end;
    }
  }
  bool tappedBefore = false;
  int collected = 0, raceFrames = 0, raceInLevel = 0, levelOfRace = -1;
  while (play.played < levels && engine.time().unscaledTime < 600.0 * levels) {
    frameEvents = 0;
    const int tapsBefore = bot.taps();
    const auto savedBefore = SavedAt(prefs);
    const auto frameStart = Clock::now();
    bot.BeforeFrame();
    const std::uint64_t allocationsBefore = gd::memory::AllocationCount();
    const double cpuStart = ThreadCpuMicros();
    g_recorder.used = 0;
    g_recorder.dropped = 0;
    g_recorder.on = stacks != nullptr;
    const bool tapped = bot.taps() != tapsBefore;
    bool collecting = false;
    if (!collect.empty() && play.played >= 1 &&
        bot.phase() == (collectRun ? app::Bot::Phase::Track : app::Bot::Phase::Race)) {
      ++raceFrames;
      if (levelOfRace != play.played) levelOfRace = play.played, raceInLevel = 0;
      if (!collectFrames.empty())
        collecting = std::find(collectFrames.begin(), collectFrames.end(), raceInLevel) != collectFrames.end();
      else
        collecting = collect == "taps" ? tapped || tappedBefore : !tapped && !tappedBefore && raceFrames % 10 == 0;
      ++raceInLevel;
    }
    tappedBefore = tapped;
    if (collecting) {
      ++collected;
      GD_TOGGLE_COLLECT();
    }
    const auto start = Clock::now();
    engine.Tick(kFrame);
    const auto end = Clock::now();
    if (collecting) GD_TOGGLE_COLLECT();
    g_recorder.on = false;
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
          gd::Log::Clear();  // as the game's hosts do each level: the capture is bounded and reuses its texts
          ++play.played;
          onEndScreen = false;
          play.levelWall += wallInLevel;
          wallInLevel = 0;
          play.levelGame += engine.time().unscaledTime - levelStartGame;
          levelStartGame = engine.time().unscaledTime;
        };
        events->SubscribeEvent(game::CharacterEventType::ON_FINISH, levelEnd);
        events->SubscribeEvent(game::CharacterEventType::ON_RESTART, levelEnd);
        levelStartGame = engine.time().unscaledTime;
        wallInLevel = 0;
        if (auto* pools = engine.scene().FindObjectOfType<game::LevelPoolManager>(true)) {
          for (const auto* c : pools->collectibleBases()) play.pickUps += c->Active() ? 1 : 0;
          for (const auto* p : pools->platformBases()) play.platforms += p->Active() ? 1 : 0;
          for (const auto* g : pools->gates()) play.gates += g->Active() ? 1 : 0;
        }
      }
      continue;
    }
    // The frame that generated a level counts as generation; the frames from the one that raised the finish screen
    // to the claim as the end screen; the others by what the bot saw on screen.
    Series* series = nullptr;
    const bool endScreenFrame = onEndScreen || (frameEvents & Bit(game::CharacterEventType::ON_FINISH_SCREEN));
    if (frameEvents & Bit(game::CharacterEventType::ON_LEVEL_GENERATED))
      series = &play.generation;
    else if (endScreenFrame)
      series = &play.endScreen;
    else if (bot.phase() == app::Bot::Phase::Race)
      series = &play.race;
    else if (bot.phase() == app::Bot::Phase::Track)
      series = &play.run;
    // The claim's frame also raises the next generation's events when it ends the level at once.
    if (endScreenFrame && (frameEvents & kTap)) play.worstClaimTap = std::max(play.worstClaimTap, micros);
    if (!series) continue;
    series->frames.push_back({micros, cpuMicros, frameEvents, play.played + 1});
    series->allocations.push_back(allocations);
    (void)collected;
    if (stacks && allocations > 0 && play.played >= 1 && (series == &play.run || series == &play.race)) {
      std::printf("level %d, %s frame %zu: %llu allocations (%s)\n", play.played + 1, series->name,
                  series->frames.size(), static_cast<unsigned long long>(allocations), EventsText(frameEvents).c_str());
      static int reported = 0;
      ++reported;
      for (int i = 0; i < g_recorder.used; ++i) {
        const StackRecorder::Stack& recorded = g_recorder.stacks[i];
        stacks->push_back({reported, std::vector<void*>(recorded.frames, recorded.frames + recorded.depth),
                           recorded.count, recorded.bytes, frameEvents, play.played + 1});
      }
      if (g_recorder.dropped) std::printf("  (%llu allocations past the recorder's room)\n",
                                          static_cast<unsigned long long>(g_recorder.dropped));
    }
  }
  if (!collect.empty()) std::fprintf(stderr, "gd_bench_game: collected %d frames (%s)\n", collected, collect.c_str());
  return play;
}

// [SECTION] the whole game

void WholeGameTable(const Play& play) {
  const double levelSeconds = play.played > 0 ? play.levelWall / play.played : 0;
  const double realTime = play.levelWall > 0 ? play.levelGame / play.levelWall : 0;
  std::printf("\nWhole game, headless, played by the bot: %d levels (%s build)\n\n", play.played,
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
  for (const Series* s : {&play.run, &play.race, &play.generation, &play.endScreen}) {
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
  Row("engine frame in the run", play.run.Mean(), "us", "< 100 us", play.run.Mean() < 100);
  Row("engine frame in the race", play.race.Mean(), "us", "< 100 us", play.race.Mean() < 100);
  Row("frame that generates a level", play.generation.Mean() / 1000, "ms", "< 1 ms", play.generation.Mean() < 1000);
  Row("slowest frame of the whole run", worstOfAll / 1000, "ms", "< 1 ms", worstOfAll < 1000);
  const double runSpread = play.run.Median() > 0 ? play.run.P99() / play.run.Median() : 0;
  const double raceSpread = play.race.Median() > 0 ? play.race.P99() / play.race.Median() : 0;
  Row("run: p99 / median", runSpread, "x", "<= 3x", runSpread <= 3);
  Row("race: p99 / median", raceSpread, "x", "<= 3x", raceSpread <= 3);
  Row("whole level, headless wall time", levelSeconds * 1000, "ms", "-", true);
  Row("level speed, multiples of real time", realTime, "x", ">= 1000x", realTime >= 1000);
  const double steady = std::max(play.run.MedianAllocations(), play.race.MedianAllocations());
  Row("heap allocations per steady frame", steady, "", "0", steady == 0);
  // Every frame, not only the median one: after the first level the pools and buffers are warm.
  std::size_t allocating = 0, counted = 0;
  std::uint64_t most = 0;
  for (const Series* s : {&play.run, &play.race})
    for (std::size_t i = 0; i < s->frames.size(); ++i) {
      if (s->frames[i].level < 2) continue;
      ++counted;
      allocating += s->allocations[i] > 0 ? 1 : 0;
      most = std::max(most, s->allocations[i]);
    }
  const double share = counted ? 100.0 * static_cast<double>(allocating) / static_cast<double>(counted) : 0;
  Row("run and race frames that allocate", share, "%", "0 %", allocating == 0);
  Row("most allocations in one of them", static_cast<double>(most), "", "0", most == 0);
  std::printf(
      "\n(the generation phase is the frame in which a level is generated, generation included; the end screen runs\n"
      " from the frame that raises it to the claim; \"worst, CPU\" is the phase's largest CPU time of the main thread\n"
      " in one frame, which leaves out preemption and disk waits; steady frames are the run's and the race's, the\n"
      " median of each, the larger shown)\n");
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// [SECTION] the scale table

// Level 14 made `platforms` long with its pick-ups in proportion (its gates and keys as they are).
nlohmann::json DenserLevel(const nlohmann::json& level14, int platforms) {
  nlohmann::json level = level14;
  const double factor = platforms / std::max(1.0, level14.value("lenght", 20.0));
  level["lenght"] = platforms;
  for (auto& section : level["levelSections"]) {
    auto& args = section["patternArgs"];
    if (!args.empty()) args[0] = std::clamp(static_cast<int>(std::lround(args[0].get<int>() * factor)), 0, 200);
  }
  return level;
}

// Every count at the limit content may ask for: 500 platforms, 20 sections of 1,000 pick-ups (200 rows of 5),
// 20 gates each, 100 keys.
nlohmann::json LimitLevel(const nlohmann::json& level14) {
  nlohmann::json level = level14;
  level["lenght"] = 500;
  const auto& authored = level14["levelSections"];
  nlohmann::json sections = nlohmann::json::array();
  for (std::size_t i = 0; i < 20; ++i) {
    nlohmann::json section = authored[i % authored.size()];
    section["patternType"] = "RECTANGLE";
    section["patternArgs"] = {200, 5};
    const nlohmann::json gates = section["gateDatas"];
    section["gateDatas"] = nlohmann::json::array();
    for (std::size_t g = 0; g < 20 && !gates.empty(); ++g) section["gateDatas"].push_back(gates[g % gates.size()]);
    sections.push_back(section);
  }
  level["levelSections"] = sections;
  level["keys"] = nlohmann::json::array();
  for (int k = 0; k < 100; ++k) level["keys"].push_back({{"lengthPercent", k}, {"widthPercent", (k * 37) % 101}});
  return level;
}

// A copy of the content in which every level record is `level` (keeping its index).
std::filesystem::path ContentWith(const std::filesystem::path& scratch, const std::string& name,
                                  const nlohmann::json& level) {
  const std::filesystem::path assets = scratch / name;
  std::filesystem::copy(GD_SOURCE_DIR "/assets", assets, std::filesystem::copy_options::recursive);
  for (const auto& entry : std::filesystem::directory_iterator(assets / "Resources/Data/LevelGenerationData")) {
    nlohmann::json authored = nlohmann::json::parse(std::ifstream(entry.path()));
    nlohmann::json record = level;
    record["index"] = authored["index"];
    std::ofstream(entry.path()) << record.dump(1);
  }
  return assets;
}

// One child process's play of two levels of the content in `assets`: one line of figures on stdout.
int ScaleOne(const std::string& assets) {
  Scratch scratch;
  const Play play = PlayLevels(assets, scratch.dir, 2);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%zu %zu %zu %.3f %.3f %.3f %.3f %.3f %.1f\n", play.platforms, play.pickUps, play.gates,
              play.generation.Median(), play.run.Median(), play.run.P99(), play.worstClaimTap,
              static_cast<double>(usage.ru_maxrss) / 1024.0, play.levelWall > 0 ? play.levelGame / play.levelWall : 0);
  return 0;
}

struct ScaleSize {
  std::string name;
  nlohmann::json level;
};

std::vector<ScaleSize> ScaleSizes() {
  const nlohmann::json level14 =
      nlohmann::json::parse(std::ifstream(GD_SOURCE_DIR "/assets/Resources/Data/LevelGenerationData/Level_14.json"));
  return {{"25 platforms", DenserLevel(level14, 25)},
          {"100 platforms", DenserLevel(level14, 100)},
          {"500 platforms", DenserLevel(level14, 500)},
          {"content limits", LimitLevel(level14)}};
}

int WriteScaleContent(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  const std::vector<ScaleSize> sizes = ScaleSizes();
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::filesystem::path assets = dir / ("content" + std::to_string(i));
    std::error_code error;
    std::filesystem::remove_all(assets, error);
    ContentWith(dir, assets.filename().string(), sizes[i].level);
    std::printf("%s: %s\n", sizes[i].name.c_str(), assets.string().c_str());
  }
  return 0;
}

void ScaleTable(const char* self, int runs) {
  Scratch scratch;
  const std::vector<ScaleSize> sizes = ScaleSizes();
  std::printf("\nScale: level 14's density at more platforms, then every count at its limit (2 levels a run, "
              "medians of %d runs; the run's frame is engine.Tick, the bot's part left out)\n\n", runs);
  std::printf("| %-14s | %9s | %8s | %5s | %12s | %11s | %11s | %12s | %9s | %9s |\n", "level", "platforms",
              "pick-ups", "gates", "generation", "run frame", "run p99", "claim tap", "peak RSS", "speed");
  std::printf("|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(16, '-').c_str(), std::string(11, '-').c_str(),
              std::string(10, '-').c_str(), std::string(7, '-').c_str(), std::string(14, '-').c_str(),
              std::string(13, '-').c_str(), std::string(13, '-').c_str(), std::string(14, '-').c_str(),
              std::string(11, '-').c_str(), std::string(11, '-').c_str());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::filesystem::path assets = ContentWith(scratch.dir, "content" + std::to_string(i), sizes[i].level);
    std::vector<double> columns[9];
    for (int r = 0; r < runs; ++r) {
      // Each run in a process of its own, so peak RSS is that level's.
      const std::string command = std::string("'") + self + "' --scale-one '" + assets.string() + "'";
      FILE* child = popen(command.c_str(), "r");
      double v[9] = {};
      const bool read = child && std::fscanf(child, "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3],
                                             &v[4], &v[5], &v[6], &v[7], &v[8]) == 9;
      if (child) pclose(child);
      if (!read) {
        std::fprintf(stderr, "gd_bench_game: the run of \"%s\" gave no figures\n", sizes[i].name.c_str());
        continue;
      }
      for (int c = 0; c < 9; ++c) columns[c].push_back(v[c]);
    }
    std::printf("| %-14s | %9.0f | %8.0f | %5.0f | %9.2f ms | %8.1f us | %8.1f us | %9.2f ms | %6.1f MB | %7.0fx |\n",
                sizes[i].name.c_str(), Median(columns[0]), Median(columns[1]), Median(columns[2]),
                Median(columns[3]) / 1000, Median(columns[4]), Median(columns[5]), Median(columns[6]) / 1000,
                Median(columns[7]), Median(columns[8]));
    std::fflush(stdout);
  }
}
// Which events the slowest frames carried, against how often each event comes in the phase at all.
void SlowFrames(int levels) {
  Scratch scratch;
  const Play play = PlayLevels(GD_SOURCE_DIR "/assets", scratch.dir, levels);
  for (const Series* s : {&play.run, &play.race}) {
    std::vector<double> cpu;
    for (const Frame& f : s->frames) cpu.push_back(f.cpuMicros);
    std::sort(cpu.begin(), cpu.end());
    if (cpu.empty()) continue;
    const double p99 = cpu[static_cast<std::size_t>(0.99 * static_cast<double>(cpu.size() - 1))];
    const double median = cpu[cpu.size() / 2];
    std::map<std::string, std::pair<int, int>> byEvents;  // slow frames, all frames
    for (const Frame& f : s->frames) {
      auto& counts = byEvents[EventsText(f.events)];
      ++counts.second;
      if (f.cpuMicros > p99) ++counts.first;
    }
    const auto twice = std::count_if(cpu.begin(), cpu.end(), [&](double c) { return c > 2 * median; });
    std::printf("\n%s: %zu frames, CPU median %.1f us, p99 %.1f us, %.2f %% above twice the median; the frames "
                "above p99 by what they did:\n",
                s->name, s->frames.size(), median, p99, 100.0 * static_cast<double>(twice) / static_cast<double>(cpu.size()));
    for (const auto& [events, counts] : byEvents)
      if (counts.first > 0)
        std::printf("  %5d of %6d  %s\n", counts.first, counts.second, events.c_str());
    // Where in its level's stretch of the phase each slow frame came (frame number from the stretch's first).
    std::map<int, std::vector<int>> at;
    int level = -1, first = 0;
    for (std::size_t i = 0; i < s->frames.size(); ++i) {
      if (s->frames[i].level != level) level = s->frames[i].level, first = static_cast<int>(i);
      if (s->frames[i].cpuMicros > 2 * median) at[level].push_back(static_cast<int>(i) - first);
      if (s->frames[i].cpuMicros > 2 * median && std::getenv("GD_BENCH_SLOW_US"))
        std::printf("  %s level %d frame %d: %.1f us\n", s->name, level, static_cast<int>(i) - first,
                    s->frames[i].cpuMicros);
    }
    for (const auto& [l, frames] : at) {
      std::printf("  level %2d:", l);
      for (int f : frames) std::printf(" %d", f);
      std::printf("\n");
    }
  }
}

// The stacks grouped by the game's own calls nearest the allocation (the library frames above them left out), the
// group seen in most frames first.
void AllocationReport(int levels) {
  Scratch scratch;
  std::vector<FrameStack> stacks;
  gd::memory::SetAllocationHook(&RecordAllocation);
  const Play play = PlayLevels(GD_SOURCE_DIR "/assets", scratch.dir, levels, &stacks);
  gd::memory::SetAllocationHook(nullptr);
  struct Group {
    std::uint64_t allocations = 0, frames = 0;
    std::size_t bytes = 0;
    unsigned events = 0;
    int firstLevel = 0, lastFrame = 0;
    std::vector<std::string> path;  // the whole stack of its first sighting, up to the engine's tick
  };
  std::map<std::string, Group> groups;
  for (const FrameStack& s : stacks) {
    std::vector<std::string> lines;
    std::string key;
    int own = 0;
    for (void* address : s.stack) {
      const std::string text = Describe(address);
      lines.push_back(text);
      const bool ours = text.rfind("game::", 0) == 0 || text.rfind("gd::", 0) == 0 || text.rfind("app::", 0) == 0;
      if (ours && own < 3) {
        key += (own ? " < " : "") + text.substr(0, text.find('('));
        ++own;
      }
      if (text.rfind("gd::Engine::Tick", 0) == 0) break;
    }
    Group& g = groups[key];
    if (g.frames == 0) {
      g.firstLevel = s.level;
      g.path = lines;
    }
    g.allocations += s.allocations;
    g.bytes += s.bytes;
    g.events |= s.events;
    if (g.lastFrame != s.frame) ++g.frames;
    g.lastFrame = s.frame;
  }
  std::vector<const std::pair<const std::string, Group>*> order;
  for (const auto& entry : groups) order.push_back(&entry);
  std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
    return a->second.frames != b->second.frames ? a->second.frames > b->second.frames
                                                : a->second.allocations > b->second.allocations;
  });
  std::printf("\n%zu places allocate in run and race frames after the first level (%d levels played)\n",
              order.size(), play.played);
  for (const auto* entry : order) {
    const Group& g = entry->second;
    std::printf("\n%llu frames, %llu allocations, %zu bytes, first in level %d; events: %s\n  %s\n",
                static_cast<unsigned long long>(g.frames), static_cast<unsigned long long>(g.allocations), g.bytes,
                g.firstLevel, EventsText(g.events).c_str(), entry->first.c_str());
    for (const std::string& line : g.path) std::printf("    %s\n", line.c_str());
  }
}
}  // namespace

int main(int argc, char** argv) {
  gd::Log::SetPrintLevel(gd::LogLevel::Silent);
  if (argc > 1 && std::string(argv[1]) == "--slow") {
    SlowFrames(argc > 2 ? std::max(2, std::atoi(argv[2])) : 15);
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "--allocations") {
    AllocationReport(argc > 2 ? std::max(2, std::atoi(argv[2])) : 15);
    return 0;
  }
  if (argc > 2 && std::string(argv[1]) == "--scale-one") return ScaleOne(argv[2]);
  if (argc > 2 && std::string(argv[1]) == "--scale-content") return WriteScaleContent(argv[2]);
  if (argc > 1 && std::string(argv[1]) == "--scale") {
    ScaleTable(argv[0], argc > 2 ? std::max(1, std::atoi(argv[2])) : 5);
    return 0;
  }
  const int levels = argc > 1 ? std::max(0, std::atoi(argv[1])) : 15;
  if (levels > 0) {
    Scratch scratch;
    WholeGameTable(PlayLevels(GD_SOURCE_DIR "/assets", scratch.dir, levels));
  }
  if (argc > 2 && std::string(argv[2]) == "--no-scale") return 0;
  ScaleTable(argv[0], 5);
  return 0;
}
