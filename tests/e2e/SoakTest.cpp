// A long run by the bot: no sanitizer report (the program exits non-zero), no log error, no pool growth and no
// memory growth once warmed up (20 levels, past every shipped level). Inside the test suite it plays 50 levels;
// `make soak` sets GD_SOAK_LEVELS=2000 and runs it under the asan build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e/BotRun.h"

namespace game::e2e {
namespace {

int SoakLevels() {
  const char* levels = std::getenv("GD_SOAK_LEVELS");
  return levels && std::atoi(levels) > 0 ? std::atoi(levels) : 50;
}

TEST(Soak, TheBotPlaysOnWithoutErrorsOrGrowth) {
  const int levels = SoakLevels();
  // The game's progress lines (one each 10 %) pass through as they come: make soak runs for minutes.
  BotRun run = RunBot("--levels " + std::to_string(levels) + " --wall-time --progress", kSeasonedRecord,
                      [](const std::string& line) {
                        if (line.rfind("geardash: ", 0) == 0 && line.find(" levels, ") != std::string::npos) {
                          std::fputs(line.c_str(), stderr);
                          std::fflush(stderr);
                        }
                      });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_FALSE(run.summary.is_discarded()) << run.summaryText;
  const nlohmann::json& s = run.summary;
  std::printf("soak: %s\n", run.summaryText.c_str());
  EXPECT_EQ(s["levelsPlayed"], levels);
  EXPECT_EQ(s["errors"], 0) << run.output;
  EXPECT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("runtime error:"), std::string::npos) << run.output;
  // Growth is judged on runs longer than the warm-up. Every pool but the pick-ups' holds what the largest level
  // needs by then. The kind of each pick-up is drawn at random, so the most of one kind that a level needs at once
  // still creeps up now and then (172 to 206 over 2,000 levels with seed 1); a pick-up lost to the pool at each
  // level would add one per level.
  if (levels > 20) {
    nlohmann::json pools = s["pools"], warmPools = s["poolsAfterWarmUp"];
    const double pickUps = pools["collectibles"].get<double>(), warmPickUps = warmPools["collectibles"].get<double>();
    EXPECT_LE(pickUps, warmPickUps * 1.5) << run.summaryText;
    pools.erase("collectibles");
    warmPools.erase("collectibles");
    EXPECT_EQ(pools, warmPools) << run.summaryText;
    const double warm = s["bytesAfterWarmUp"].get<double>();
    EXPECT_LE(s["currentBytes"].get<double>(), warm * 1.05 + 65536) << run.summaryText;
  }
}

}  // namespace
}  // namespace game::e2e
