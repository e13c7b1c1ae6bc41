// A long run by the bot: no sanitizer report (the program exits non-zero), no log error, no pool growth and no
// memory growth once warmed up. Inside the test suite it plays a few levels; `make soak` sets GD_SOAK_LEVELS=2000
// and runs it under the asan build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/BotRun.h"

namespace game::e2e {
namespace {

int SoakLevels() {
  const char* levels = std::getenv("GD_SOAK_LEVELS");
  return levels && std::atoi(levels) > 0 ? std::atoi(levels) : 10;
}

TEST(Soak, TheBotPlaysOnWithoutErrorsOrGrowth) {
  const int levels = SoakLevels();
  BotRun run = RunBot("--levels " + std::to_string(levels) + " --wall-time", kSeasonedRecord);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_FALSE(run.summary.is_discarded()) << run.summaryText;
  const nlohmann::json& s = run.summary;
  std::printf("soak: %s\n", run.summaryText.c_str());
  EXPECT_EQ(s["levelsPlayed"], levels);
  EXPECT_EQ(s["errors"], 0) << run.output;
  EXPECT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("runtime error:"), std::string::npos) << run.output;
  // Growth is judged only on runs long enough to have met every authored level before the warm-up ends.
  if (levels >= 200) {
    EXPECT_EQ(s["pools"], s["poolsAfterWarmUp"]) << run.summaryText;
    const double warm = s["bytesAfterWarmUp"].get<double>();
    EXPECT_LE(s["currentBytes"].get<double>(), warm * 1.05 + 65536) << run.summaryText;
  }
}

}  // namespace
}  // namespace game::e2e
